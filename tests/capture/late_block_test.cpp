// SPDX-License-Identifier: GPL-3.0-or-later
// A block handled late: the device fills the buffers queued behind it, the previous buffer
// among them, while the handler reads. The handler reads only what the device gave back, so the
// block computes exactly what a block in time computes; and the two reads beyond the current
// block (the first block of a later capture, the block after the FFT size grows) stay exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "analyser_fixture.h"

namespace kestrel {
namespace {

using testing::AnalyserRig;
using testing::oneInput;
using testing::RecordingObserver;

std::int16_t counterLeft(std::int64_t k) {
  return static_cast<std::int16_t>(k & 0xFFFF);
}

// Records every block, and in the middle of block `lateBlock` (after the peak scan, before the
// transform input is assembled) lets the device run on: `interfere` starts, and `finish` ends,
// whatever plays the device's thread.
struct InterferingObserver : RecordingObserver {
  int lateBlock = -1;
  std::function<void()> interfere;
  std::function<void()> finish;

  void levelsMeasured(const PeakScan& peaks) override {
    RecordingObserver::levelsMeasured(peaks);
    if (static_cast<int>(blocks.size()) == lateBlock && interfere) interfere();
  }
  void displayStep(const BlockResult& block) override {
    if (static_cast<int>(blocks.size()) == lateBlock && finish) finish();
    RecordingObserver::displayStep(block);
  }
};

void expectSameBlocks(const RecordingObserver& actual, const RecordingObserver& expected) {
  ASSERT_EQ(actual.blocks.size(), expected.blocks.size());
  for (std::size_t k = 0; k < expected.blocks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(actual.blocks[k].previous, expected.blocks[k].previous);
    EXPECT_EQ(actual.blocks[k].current, expected.blocks[k].current);
    EXPECT_EQ(actual.blocks[k].binLevels, expected.blocks[k].binLevels);
    EXPECT_EQ(actual.blocks[k].avgLevels, expected.blocks[k].avgLevels);
  }
}

// Three buffers delivered during block 5: 6 and 7, then the previous buffer (4), which waited
// third in the queue. Either the device's writing ends before the handler assembles the
// transform input, or it runs on its own thread while the handler reads (the ThreadSanitizer
// build sees any read of memory the device writes).
TEST(LateBlock, ReadsThePreviousBlockAsTheDeviceGaveItBack) {
  AnalyserRig inTime(oneInput(sim::counter()));
  ASSERT_EQ(inTime.analyser->start(0).outcome, StartOutcome::Started);
  inTime.deliver(12);

  for (const bool concurrent : {false, true}) {
    SCOPED_TRACE(concurrent ? "while the handler reads" : "before the handler assembles");
    sim::Config config = oneInput(sim::counter());
    sim::SimulatedDriver driver(std::move(config));
    NotificationQueue queue;
    Analyser analyser(driver, queue);
    InterferingObserver observer;
    analyser.setObserver(&observer);
    std::thread device;
    observer.lateBlock = 5;
    observer.interfere = [&] {
      device = std::thread([&] { EXPECT_EQ(driver.deliverBuffers(3), 3); });
      if (!concurrent) device.join();
    };
    observer.finish = [&] {
      if (device.joinable()) device.join();
    };
    ASSERT_EQ(analyser.start(0).outcome, StartOutcome::Started);
    WaveMessage message;
    for (int k = 0; k < 12 && driver.stats().delivered < 12; ++k) {
      driver.deliverBuffer();
      while (queue.tryTake(message)) analyser.handleMessage(message);
    }
    while (queue.tryTake(message)) analyser.handleMessage(message);
    analyser.stop();
    EXPECT_EQ(driver.stats().delivered, 16);  // 12, and the four still queued at Stop
    expectSameBlocks(observer, inTime.observer);
  }
}

// The first block of a second capture reads buffer 3 as the first capture left it: the samples
// of the last buffer it filled there, during Stop's wait.
TEST(LateBlock, TheFirstBlockOfASecondCaptureReadsBufferThreeAsTheLastCaptureLeftIt) {
  AnalyserRig rig(oneInput(sim::counter()));
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(5);        // blocks 0..4: buffers 0, 1, 2, 3, 0
  rig.analyser->stop();  // fills 1, 2, 3, 0 with blocks 5..8
  rig.pump();            // their late notifications
  const std::span<const std::int16_t> slot = rig.analyser->ring().buffer(3);
  const std::vector<std::int16_t> left(slot.begin(), slot.end());  // as the capture left it
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(1);
  ASSERT_EQ(rig.observer.blocks.size(), 6u);
  const auto& first = rig.observer.blocks.back();
  for (std::int32_t j = 0; j < 1024; ++j) {
    ASSERT_EQ(first.previous[2 * j], counterLeft(7 * 1024 + j)) << j;
    ASSERT_EQ(first.previous[2 * j], left[2 * static_cast<std::size_t>(j)]) << j;
    ASSERT_EQ(first.current[2 * j], counterLeft(9 * 1024 + j)) << j;
  }
}

// After the FFT size grows during a capture, a buffer queued at a shorter length holds, beyond
// that length, what it held before: the block after the change reads those frames of the
// previous buffer from the ring exactly.
TEST(LateBlock, TheBlockAfterTheFftSizeGrowsTakesTheExtraFramesFromTheRing) {
  AnalyserRig rig(oneInput(sim::counter()));
  rig.analyser->changeFftSize(12);  // 2048 frames a buffer
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(4);  // blocks 0..3: frames 0 .. 8191
  rig.analyser->changeFftSize(10);
  rig.deliver(4);  // blocks 4..7, queued before the change: 2048 frames each, 8192 .. 16383
  rig.deliver(4);  // blocks 8..11: 512 frames each, 16384 .. 18431
  rig.analyser->changeFftSize(12);
  rig.deliver(1);  // block 12: buffer 0, queued at 512 frames; the previous buffer is 3
  ASSERT_EQ(rig.observer.blocks.size(), 13u);
  const auto& block = rig.observer.blocks.back();
  ASSERT_EQ(block.previous.size(), 2u * 2048);
  for (std::int32_t j = 0; j < 2048; ++j) {
    // Buffer 3: block 11's 512 frames, then what block 7 left beyond them.
    const std::int64_t previous = j < 512 ? 17920 + j : 14336 + j;
    ASSERT_EQ(block.previous[2 * j], counterLeft(previous)) << j;
    // Buffer 0: this block's 512 frames, then what block 4 left beyond them.
    const std::int64_t current = j < 512 ? 18432 + j : 8192 + j;
    ASSERT_EQ(block.current[2 * j], counterLeft(current)) << j;
  }
}

}  // namespace
}  // namespace kestrel
