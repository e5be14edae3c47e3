// The block handler: release, self-test, peaks, transform input, levels, display, requeue.
#include "capture/analyser.h"

#include "analysis/levels.h"
#include "capture/fft_input.h"
#include "capture/self_test.h"

namespace kestrel {

Analyser::Analyser(WaveDriver& driver, NotificationTarget& target)
    : ring(driver), target_(target) {}

void Analyser::changeFftSize(std::int32_t bits) {
  analysis.changeFftSize(bits, settings_.window);
  settings_.fftBits = bits;
}

void Analyser::setWindow(WindowFunction window) {
  settings_.window = window;
  analysis.buildWindowTable(window);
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
  const StartResult result = ring.start(id, settings_.sampleRate, settings_.blockFrames(), target_);
  if (result.outcome == StartOutcome::Started) analysis.resetAverage();
  return result;
}

void Analyser::stop() {
  ring.stop();
}

void Analyser::handleMessage(const WaveMessage& message) {
  switch (message.message) {
    case MM_WIM_DATA:
      // A buffer of an earlier capture (another device handle) was taken back when that device
      // closed: it never reaches this capture's handler. Without a capture it is handled as
      // after Stop.
      if (ring.capturing && message.device != ring.waveIn) break;
      handleBlock();
      break;
    case WIM_DEVICE_LOST:
      if (ring.capturing && message.device == ring.waveIn) {
        ring.stop();
        if (observer_ != nullptr) observer_->deviceLost();
      }
      break;
    default:
      break;
  }
}

void Analyser::handleBlock() {
  if (!ring.releaseCurrent()) {
    // The device still holds the buffer it notified: leave the ring as it is and let the next
    // notification try this buffer again. Reading it now would race with the device.
    ++skippedBlocks_;
    return;
  }
  if (ring.capturing) {
    const FftSizes sizes = settings_.sizes();
    const auto frames = static_cast<std::size_t>(sizes.fftSize);  // samples of blockFrames frames
    const auto bins = static_cast<std::size_t>(sizes.blockFrames);
    if (settings_.selfTest) {
      // Into the buffer itself, which the device has given back: a later block, and the first
      // block of a later capture, read it as the previous buffer.
      writeSelfTest(ring.current().first(frames), sizes.fftSize, analysis.average.avgCount,
                    settings_.sampleRate);
    }
    // From here on only the shadows are read, never memory the device may be writing.
    ring.keepCurrent();
    const std::span<const std::int16_t> current = ring.heldCurrent().first(frames);
    const std::span<const std::int16_t> previous = ring.heldPrevious().first(frames);

    const PeakScan peaks = scanPeaks(previous, current);
    if (observer_ != nullptr) observer_->levelsMeasured(peaks);

    assembleFftInput(previous, current, analysis.windowTable(), settings_.channelMode,
                     work_.fftInput);

    computeLevels(analysis.fftEngine(), work_.fftInput, work_.fftOutput, settings_,
                  analysis.average, work_.binLevels, work_.avgLevels);

    if (observer_ != nullptr) {
      const BlockResult block{previous, current, peaks, std::span(work_.binLevels).first(bins),
                              std::span(work_.avgLevels).first(bins)};
      observer_->displayStep(block);
    }

    const MMRESULT queued = ring.requeueCurrent(sizes.blockFrames);
    if (queued != MMSYSERR_NOERROR) {
      // The buffer stays out of the device's queue and blockIndex stays: the next
      // notification is handled with this buffer again.
      if (observer_ != nullptr) observer_->requeueFailed(queued);
      return;
    }
  }
  ring.advance();
}

}  // namespace kestrel
