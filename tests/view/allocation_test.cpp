// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that nothing is allocated per block from the driver's notification to the picture:
// the queue's wake-up descriptor, the block handler and the view's display step, for every
// visualisation and frequency scale, with the markers and the spectrograms' kept levels, count
// no heap allocation over many blocks; nor do they with the Measurements window's feed of the
// tone analyser taking every block's frames.
#include <gtest/gtest.h>
#include <poll.h>

#include "common/counting_allocator.h"
#include "measure/measurement_feed.h"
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
      // Both markers, one of them following the peak at every block (none on the spectrograms).
      view.setPeakMarker(true);
      view.placeMarker(1, 200);
      EXPECT_EQ(view.hasMarkers(), isSpectrograph(c.visualisation));
      const long before = testing::allocations.load();
      for (int i = 0; i < 400; ++i) block();
      EXPECT_EQ(testing::allocations.load() - before, 0);
      analyser->setObserver(nullptr);
      analyser->stop();
    }
  }
}

// The window's block observer with the Measurements window open: the view draws, the feed takes
// the new frames, and the figures are read as the window's timer reads them.
struct MeasuringObserver final : BlockObserver {
  explicit MeasuringObserver(View& v, const Analyser& a) : view(v), analyser(a) {}
  void levelsMeasured(const PeakScan& peaks) override { view.levelsMeasured(peaks); }
  void displayStep(const BlockResult& block) override { view.displayStep(block); }
  void framesCaptured(std::span<const std::int16_t> frames) override {
    feed.frames(measure::feedSource(analyser.settings()), frames);
  }
  View& view;
  const Analyser& analyser;
  measure::MeasurementFeed feed;
};

TEST(Allocation, NoBlockAllocatesWithTheMeasurementsFeed) {
  for (std::int32_t fftBits : {10, 11, 12}) {
    SCOPED_TRACE(fftBits);
    sim::SimulatedDriver driver(
        testing::oneInput(sim::sines({{1000.0, 16000.0}, {3000.0, 100.0}})));
    NotificationQueue queue(NotificationQueue::WakeUp::Descriptor);
    auto analyser = std::make_unique<Analyser>(driver, queue);
    View view(*analyser);
    auto observer = std::make_unique<MeasuringObserver>(view, *analyser);
    analyser->setObserver(observer.get());
    view.resize(kDesignClientWidth, kDesignClientHeight);
    view.changeFftSize(fftBits);
    observer->feed.open(measure::feedSource(analyser->settings()), false);
    ASSERT_EQ(analyser->start(0).outcome, StartOutcome::Started);
    observer->feed.captureStarted(measure::feedSource(analyser->settings()));

    measure::ToneResults results;
    auto block = [&](int i) {
      driver.deliverBuffer();
      pollfd p{queue.wakeUpDescriptor(), POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 0), 1);
      queue.clearWakeUp();
      WaveMessage message;
      while (queue.tryTake(message)) analyser->handleMessage(message);
      (void)view.takePlotChanges();
      if (i % 10 == 0) {
        observer->feed.follow(measure::feedSource(analyser->settings()));
        results = observer->feed.results();
      }
    };
    for (int i = 0; i < 8; ++i) block(i);
    const long before = testing::allocations.load();
    for (int i = 0; i < 400; ++i) block(i);
    EXPECT_EQ(testing::allocations.load() - before, 0);
    EXPECT_GT(observer->feed.framesFed(), 300 * 512);
    EXPECT_TRUE(results.levelDbfs.has_value());
    analyser->setObserver(nullptr);
    analyser->stop();
  }
}

}  // namespace
}  // namespace kestrel
