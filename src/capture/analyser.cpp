// SPDX-License-Identifier: GPL-3.0-or-later
// The block handler: release, self-test, peaks, transform input, levels, display, requeue.
#include "capture/analyser.h"

#include <algorithm>

#include "analysis/levels.h"
#include "capture/fft_input.h"
#include "capture/self_test.h"

namespace kestrel {

Analyser::Analyser(WaveDriver& driver, NotificationTarget& target)
    : ring_(driver), target_(target) {}

void Analyser::changeFftSize(std::int32_t bits) {
  analysis_.changeFftSize(bits, settings_.window);
  settings_.fftBits = bits;
}

void Analyser::setWindow(WindowFunction window) {
  settings_.window = window;
  analysis_.buildWindowTable(window);
}

void Analyser::applySettings(const Settings& wanted) {
  setAmpScale(wanted.ampScale);
  setWeighting(wanted.weighting);
  setFreqScale(wanted.freqScale);
  setVisualisation(wanted.visualisation);
  setSampleRate(wanted.sampleRate);
  setChannelMode(wanted.channelMode);
  setWindow(wanted.window);
  changeFftSize(wanted.fftBits);
  setSelfTest(wanted.selfTest);
}

StartResult Analyser::start(DeviceId id) {
  const StartResult result =
      ring_.start(id, settings_.sampleRate, settings_.blockFrames(), target_);
  if (result.outcome == StartOutcome::Started) {
    analysis_.resetAverage();
    requeueFailed_ = false;
  }
  return result;
}

void Analyser::stop() {
  ring_.stop();
}

void Analyser::handleMessage(const WaveMessage& message) {
  switch (message.message) {
    case MM_WIM_DATA:
      // A buffer of an earlier capture (another device handle) was taken back when that device
      // closed: it never reaches this capture's handler. Without a capture it is handled as
      // after Stop.
      if (ring_.capturing() && message.device != ring_.handle()) break;
      handleBlock();
      break;
    case WIM_DEVICE_LOST:
      if (ring_.capturing() && message.device == ring_.handle()) {
        ring_.stop();
        if (observer_ != nullptr) observer_->deviceLost();
      }
      break;
    default:
      break;
  }
}

void Analyser::handleBlock() {
  if (!ring_.releaseCurrent()) {
    // The device still holds the buffer it notified: leave the ring as it is and let the next
    // notification try this buffer again. Reading it now would race with the device.
    ++skippedBlocks_;
    return;
  }
  if (ring_.capturing()) {
    const FftSizes sizes = settings_.sizes();
    const auto frames = static_cast<std::size_t>(sizes.fftSize);  // samples of blockFrames frames
    const auto bins = static_cast<std::size_t>(sizes.blockFrames);
    if (settings_.selfTest) {
      // Into the buffer itself, which the device has given back: a later block, and the first
      // block of a later capture, read it as the previous buffer.
      writeSelfTest(ring_.current().first(frames), sizes.fftSize, analysis_.average.avgCount,
                    settings_.sampleRate);
    }
    // From here on only the shadows are read, never memory the device may be writing.
    ring_.keepCurrent();
    const std::span<const std::int16_t> current = ring_.heldCurrent().first(frames);
    const std::span<const std::int16_t> previous = ring_.heldPrevious().first(frames);
    if (observer_ != nullptr) {
      const std::size_t recorded =
          requeueFailed_ ? 0
                         : ring_.header(ring_.blockIndex()).dwBytesRecorded / kBytesPerFrame * 2;
      observer_->framesCaptured(
          ring_.heldCurrent().first(std::min(recorded, ring_.heldCurrent().size())));
    }

    const PeakScan peaks = scanPeaks(previous, current);
    if (observer_ != nullptr) observer_->levelsMeasured(peaks);

    assembleFftInput(previous, current, analysis_.windowTable(), settings_.channelMode,
                     work_.fftInput);

    computeLevels(analysis_.fftEngine(), work_.fftInput, work_.fftOutput, settings_,
                  analysis_.average, work_.binLevels, work_.avgLevels);

    if (observer_ != nullptr) {
      const BlockResult block{previous, current, peaks, std::span(work_.binLevels).first(bins),
                              std::span(work_.avgLevels).first(bins)};
      observer_->displayStep(block);
    }

    const MMRESULT queued = ring_.requeueCurrent(sizes.blockFrames);
    requeueFailed_ = queued != MMSYSERR_NOERROR;
    if (queued != MMSYSERR_NOERROR) {
      // The buffer stays out of the device's queue and blockIndex stays: the next
      // notification is handled with this buffer again.
      if (observer_ != nullptr) observer_->requeueFailed(queued);
      return;
    }
  }
  ring_.advance();
}

}  // namespace kestrel
