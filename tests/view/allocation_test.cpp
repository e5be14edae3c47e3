// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that nothing is allocated per block from the driver's notification to the picture:
// the queue's wake-up descriptor, the block handler and the view's display step, for every
// visualisation and frequency scale, count no heap allocation over many blocks.
#include <gtest/gtest.h>
#include <poll.h>

#include "common/counting_allocator.h"
#include "view_fixture.h"

namespace kestrel {
namespace {

TEST(Allocation, NoBlockAllocatesFromTheNotificationToThePicture) {
  struct Case {
    Visualisation visualisation;
    std::int32_t freqScale, fftBits;
  };
  const Case cases[] = {
      {Visualisation::Spectrograph, 1, 11}, {Visualisation::SpectrographAverage, kFreqLog, 12},
      {Visualisation::SpectrogramH, 1, 10}, {Visualisation::SpectrogramV, 1, 11},
      {Visualisation::StereoVector, 1, 11},
  };
  for (const Case& c : cases) {
    for (const bool traces : {false, true}) {
      SCOPED_TRACE(static_cast<int>(c.visualisation));
      SCOPED_TRACE(traces ? "peak hold and both references shown" : "no traces over the plot");
      sim::SimulatedDriver driver(testing::oneInput(sim::noise(11, 12000)));
      NotificationQueue queue(NotificationQueue::WakeUp::Descriptor);
      auto analyser = std::make_unique<Analyser>(driver, queue);
      View view(*analyser);
      analyser->setObserver(&view);
      view.resize(kDesignClientWidth, kDesignClientHeight);
      view.setFrequencyScale(c.freqScale);
      view.setVisualisation(c.visualisation);
      view.changeFftSize(c.fftBits);
      view.setAmplitudeScale(kAmp100dB);
      ASSERT_EQ(analyser->start(0).outcome, StartOutcome::Started);

      // As the window does: wait on the descriptor, clear it, take every message, show the changes.
      auto block = [&] {
        driver.deliverBuffer();
        pollfd p{queue.wakeUpDescriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 0), 1);
        queue.clearWakeUp();
        WaveMessage message;
        while (queue.tryTake(message)) analyser->handleMessage(message);
        (void)view.takePlotChanges();
        (void)view.barLeft().takeChanged();
        (void)view.barRight().takeChanged();
      };
      for (int i = 0; i < 8; ++i) block();  // past the average's warm-up
      if (traces) {
        view.setPeakHold(true);
        for (const ReferenceSlot slot : {ReferenceSlot::A, ReferenceSlot::B}) {
          view.storeReference(slot);
          view.showReference(slot, true);
        }
        for (int i = 0; i < 4; ++i) block();
      }
      const long before = testing::allocations.load();
      for (int i = 0; i < 400; ++i) block();
      EXPECT_EQ(testing::allocations.load() - before, 0);
      analyser->setObserver(nullptr);
      analyser->stop();
    }
  }
}

}  // namespace
}  // namespace kestrel
