// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser without a window: settings, analysis state and the capture ring, and the block
// handler that runs once for every full buffer. The window and the tools own one each and fill
// in the display step through BlockObserver.
//
// Threads and re-entrancy, for the whole capture layer:
// - Two threads. The analyser's (the window's UI thread, a tool's main thread) makes every call
//   of Analyser, CaptureRing and WaveDriver, and runs every BlockObserver call. The driver's own
//   thread makes none of them: it copies samples into queued buffers, hands each full one back
//   and posts one WaveMessage to the NotificationTarget, whose queue the analyser's thread
//   drains, in order, into handleMessage.
// - The hand-over is the driver's lock. From waveInAddBuffer until waveInUnprepareHeader answers
//   anything but WAVERR_STILLPLAYING (or waveInClose returns), a header and its buffer belong to
//   the driver, and the analyser neither reads nor writes them. The driver fills, completes and
//   gives back headers only under its lock, and prepare, add, unprepare and close take the same
//   lock, so unprepare's answer is final: a header it gives back is never written again until it
//   is queued again. (WHDR_DONE is also stored with release and loaded with acquire, which lets a
//   reader outside the lock see it; the ring does not rely on that.) The handler reads only the
//   shadows (CaptureRing::heldCurrent/heldPrevious), copied from slots given back, so a late
//   block never reads a buffer the driver may be writing.
// - Posting happens with the driver's lock held, so nothing arrives for a handle once its
//   waveInClose has returned; post() therefore never calls back into the driver.
// - Re-entrancy. levelsMeasured and displayStep run in the middle of a block and must not run an
//   event loop. requeueFailed and deviceLost may (the window opens message boxes in them, and a
//   box runs a nested event loop that keeps draining the queue into handleMessage). That is safe
//   because each is the last thing its handler does: the ring and the working arrays are in a
//   consistent state and nothing of the outer call is used after it returns. After requeueFailed
//   the block index has not moved and the buffer is out of the driver's queue, so a nested block
//   releases (a no-op) and handles that same buffer again; after deviceLost the capture has ended
//   as by Stop, so nested notifications are handled as after Stop (the ring only advances) and a
//   second WIM_DEVICE_LOST is ignored. A nested Start or Stop (a command from inside the box) finds
//   the ring idle or capturing as any command would.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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
  // The frames this block adds to the stream, each captured frame exactly once: what the device
  // recorded into the buffer (after an FFT-size change that is not the block's length: the
  // block then reads stale frames or leaves some out), nothing for a buffer handled again after
  // its requeue failed. Interleaved stereo, from the shadow; before the peak scan.
  virtual void framesCaptured(std::span<const std::int16_t> /*frames*/) {}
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
  bool capturing() const { return ring_.capturing(); }

  // The message map: MM_WIM_DATA runs the block handler (unless it comes from a device other
  // than the one capturing); WIM_DEVICE_LOST from the open device ends the capture; everything
  // else is ignored.
  void handleMessage(const WaveMessage& message);

  // The block handler, for the buffer at ring().blockIndex().
  void handleBlock();

  // The analysis state (engine, window table, long-time average) and the ring, for reading.
  const AnalysisState& analysis() const { return analysis_; }
  const CaptureRing& ring() const { return ring_; }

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
  AnalysisState analysis_;
  CaptureRing ring_;
  Settings settings_;
  NotificationTarget& target_;
  BlockObserver* observer_ = nullptr;
  BlockWork work_;
  int skippedBlocks_ = 0;
  // The current buffer was handled once already and its requeue failed: its frames are old.
  bool requeueFailed_ = false;
};

}  // namespace kestrel
