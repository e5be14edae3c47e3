// The analyser without a window: settings, analysis state and the capture ring, and the block
// handler that runs once for every full buffer. The window and the tools own one each and fill
// in the display step through BlockObserver.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/analysis_state.h"
#include "analysis/complex_int.h"
#include "analysis/fft_sizes.h"
#include "analysis/settings.h"
#include "capture/capture_ring.h"
#include "capture/wave_driver.h"
#include "display/displays.h"

namespace kestrel {

// The window's (or a tool's) part of a block. Every call comes on the analyser's thread from
// inside handleMessage.
class BlockObserver {
 public:
  virtual ~BlockObserver() = default;
  // After the peak scan: the level bars and clip lamps.
  virtual void levelsMeasured(const PeakScan& /*peaks*/) {}
  // After the levels are computed: draw the chosen visualisation.
  virtual void displayStep(const BlockResult& /*block*/) {}
  // The current buffer could not be queued again; the block ends there. The capture goes on.
  // Called last in the handler, so it may run a nested event loop.
  virtual void requeueFailed(MMRESULT /*code*/) {}
  // The device stopped delivering for good; the capture has been ended as by Stop.
  virtual void deviceLost() {}
};

class Analyser {
 public:
  Analyser(WaveDriver& driver, NotificationTarget& target);

  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  void setObserver(BlockObserver* observer) { observer_ = observer; }

  // --- the settings, held here once; each command takes effect from the next block
  const Settings& settings() const { return settings_; }
  void setAmpScale(std::int32_t ampScale) { settings_.ampScale = ampScale; }
  void setWeighting(std::int32_t weighting) { settings_.weighting = weighting; }
  void setFreqScale(std::int32_t freqScale) { settings_.freqScale = freqScale; }
  void setVisualisation(Visualisation visualisation) { settings_.visualisation = visualisation; }
  // Used by the next Start; a running capture keeps the rate it was opened at.
  void setSampleRate(std::int32_t sampleRate) { settings_.sampleRate = sampleRate; }
  void setChannelMode(ChannelMode mode) { settings_.channelMode = mode; }
  void setSelfTest(bool on) { settings_.selfTest = on; }
  // A new engine and window table for 2^bits points; restarts the average. During a capture the
  // buffers already queued keep their old length (the next blocks read the new length).
  void changeFftSize(std::int32_t bits);
  // A new window table; restarts the average, even for the window already in use.
  void setWindow(WindowFunction window);
  // Every setting of wanted, through the commands above.
  void applySettings(const Settings& wanted);

  // Start: opens id at the chosen sample rate, runs the ring and resets the average.
  StartResult start(DeviceId id);
  // Stop, and the close of the window during a capture: bounded wait, close.
  void stop();
  bool capturing() const { return ring.capturing; }

  // The message map: MM_WIM_DATA runs the block handler (unless it comes from a device other
  // than the one capturing); WIM_DEVICE_LOST from the open device ends the capture; everything
  // else is ignored.
  void handleMessage(const WaveMessage& message);

  // The block handler, for the buffer at ring.blockIndex.
  void handleBlock();

  AnalysisState analysis;
  CaptureRing ring;

  // Per-block working arrays, kept here so that no block allocates or needs a large stack.
  struct BlockWork {
    std::array<ComplexInt, kMaxFftSize> fftInput{};
    std::array<ComplexInt, kMaxFftSize> fftOutput{};
    std::array<std::int32_t, kMaxBins> binLevels{};
    std::array<std::int32_t, kMaxBins> avgLevels{};
  };
  const BlockWork& work() const { return work_; }

  // Blocks skipped because the device still held the notified buffer when the wait ran out.
  int skippedBlocks() const { return skippedBlocks_; }

 private:
  Settings settings_;
  NotificationTarget& target_;
  BlockObserver* observer_ = nullptr;
  BlockWork work_;
  int skippedBlocks_ = 0;
};

}  // namespace kestrel
