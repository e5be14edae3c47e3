// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that the capture path allocates nothing per block: counts every heap allocation made
// while many blocks run through the simulated device, the ring and the block handler.
#include <gtest/gtest.h>

#include "analyser_fixture.h"
#include "common/counting_allocator.h"

namespace kestrel {
namespace {

TEST(Allocation, NoBlockAllocates) {
  struct Case {
    const char* what;
    std::int32_t ampScale, weighting, fftBits;
    ChannelMode mode;
    bool selfTest;
  };
  const Case cases[] = {
      {"linear, sum", 2, kWeightingNone, 11, ChannelMode::Sum, false},
      {"log, A-weighted, self-test", kAmp135dB, kWeightingA, 12, ChannelMode::Left, true},
      {"square root, difference", kAmpSqrt, kWeightingA, 10, ChannelMode::Diff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::AnalyserRig rig(testing::oneInput(sim::noise(7, 20000)));
    rig.analyser->setObserver(nullptr);  // the recorder copies blocks; the handler must not
    rig.analyser->setAmpScale(c.ampScale);
    rig.analyser->setWeighting(c.weighting);
    rig.analyser->setChannelMode(c.mode);
    rig.analyser->setSelfTest(c.selfTest);
    rig.analyser->changeFftSize(c.fftBits);
    ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
    rig.deliver(8);  // past the average's warm-up

    const long before = testing::allocations.load();
    rig.deliver(500);
    const long after = testing::allocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(rig.driver.stats().delivered, 508);
  }
}

}  // namespace
}  // namespace kestrel
