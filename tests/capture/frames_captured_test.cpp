// SPDX-License-Identifier: GPL-3.0-or-later
// The frames a block hands on for measuring: every captured frame exactly once, in order, across
// FFT-size changes in both directions (the buffers already queued keep their old length) and a
// requeue failure (the buffer is handled twice).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "analyser_fixture.h"

namespace kestrel {
namespace {

using testing::AnalyserRig;
using testing::oneInput;

struct FrameRecorder : testing::RecordingObserver {
  std::vector<std::uint16_t> left;  // the counter's left sample of every frame handed on
  int rightMismatches = 0;
  int emptyCalls = 0;
  void framesCaptured(std::span<const std::int16_t> frames) override {
    if (frames.empty()) ++emptyCalls;
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
      left.push_back(static_cast<std::uint16_t>(frames[i]));
      if (frames[i + 1] != static_cast<std::int16_t>(~frames[i])) ++rightMismatches;
    }
  }
};

TEST(FramesCaptured, EveryCapturedFrameOnceInOrder) {
  struct Case {
    const char* what;
    std::int32_t fftBits;
    std::function<void(AnalyserRig&)> steps;
    std::size_t frames;  // handed on in all: what the handled buffers recorded
    int empty;           // calls with nothing new
  };
  const Case cases[] = {
      {"steady", 11, [](AnalyserRig& r) { r.deliver(12); }, 12 * 1024, 0},
      // The four buffers queued at the change still record 1024 frames; the block reads 2048.
      {"FFT size up", 11,
       [](AnalyserRig& r) {
         r.deliver(5);
         r.analyser->changeFftSize(12);
         r.deliver(10);
       },
       9 * 1024 + 6 * 2048, 0},
      // The four queued at the change record 2048 frames; the block reads 512 of them.
      {"FFT size down", 12,
       [](AnalyserRig& r) {
         r.deliver(5);
         r.analyser->changeFftSize(10);
         r.deliver(10);
       },
       9 * 2048 + 6 * 512, 0},
      // The failed buffer is handled again with the next notification, which leaves the last
      // buffer delivered waiting for one more.
      {"requeue failure", 11,
       [](AnalyserRig& r) {
         r.deliver(3);
         r.driver.failAddBuffer(1, MMSYSERR_NOMEM);
         r.deliver(6);
       },
       8 * 1024, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalyserRig rig(oneInput(sim::counter()));
    FrameRecorder recorder;
    rig.analyser->setObserver(&recorder);
    rig.analyser->changeFftSize(c.fftBits);
    ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
    c.steps(rig);
    EXPECT_EQ(recorder.left.size(), c.frames);
    EXPECT_EQ(recorder.emptyCalls, c.empty);
    EXPECT_EQ(recorder.rightMismatches, 0);
    for (std::size_t k = 0; k < recorder.left.size(); ++k) {
      ASSERT_EQ(recorder.left[k], static_cast<std::uint16_t>(k)) << "frame " << k;
    }
    rig.analyser->setObserver(nullptr);
  }
}

}  // namespace
}  // namespace kestrel
