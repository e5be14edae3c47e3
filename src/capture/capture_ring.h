// SPDX-License-Identifier: GPL-3.0-or-later
// The ring of four capture buffers and their headers, and the device sequences around it:
// Start's open / prepare / queue / start, the release and requeue of one buffer per block, and
// Stop's wait and close. Every call runs on the analyser's thread; the driver's thread only
// fills queued buffers.
//
// The block handler reads the previous buffer while that buffer already waits third in the
// device's queue: a block handled more than two block durations late would read it while the
// driver's thread writes it. So the handler never reads the ring itself but a shadow of each
// slot, whole length, copied when the device has given the slot back (and the self-test has
// written it), and all four at Start, when no device holds any. A shadow holds exactly what the
// slot held at that moment, the frames beyond the length it was last queued with included, so
// every block computes what reading the slot in time computes; a late block reads the previous
// block as the device handed it back, never samples of a later one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/fft_sizes.h"
#include "capture/wave_driver.h"

namespace kestrel {

inline constexpr int kRingSize = 4;

// How long the analyser waits for the device to give back a buffer it still holds. Normally a
// buffer is given back before its notification arrives, and Stop waits at most for the buffers
// still queued to fill (four block durations). A device that never gives one back (hung, or
// removed while keeping its queue) must not hang the program, so every wait ends after the
// block durations it may legitimately take plus this allowance for the sound server's
// scheduling.
inline constexpr std::chrono::milliseconds kWaitSlack{100};

enum class StartOutcome {
  Started,
  OpenFailed,   // nothing changed
  QueueFailed,  // the device was closed again
  StartFailed,  // the device was closed again
};

struct StartResult {
  StartOutcome outcome = StartOutcome::Started;
  MMRESULT code = MMSYSERR_NOERROR;  // the failing call's result
  std::string errorText;             // for OpenFailed: the driver's text for code
};

class CaptureRing {
 public:
  explicit CaptureRing(WaveDriver& driver);

  // Opens device id for 16-bit stereo at sampleRate with notifications to target, queues
  // buffers 0..3 with blockFrames frames each and starts recording. When queueing or starting
  // fails the device is closed again before this returns, so no handle is left over the
  // buffers.
  StartResult start(DeviceId id, std::int32_t sampleRate, std::int32_t blockFrames,
                    NotificationTarget& target);

  // Waits (bounded) until the device has given back every buffer, then closes it and ends the
  // capture. Safe to call when no capture runs (it then does nothing).
  void stop();

  // Step 1 of a block: releases the current buffer, waiting while the device still holds it,
  // at most one buffer duration plus kWaitSlack. False when the wait ran out: the device still
  // holds the buffer and it must not be read.
  bool releaseCurrent();

  // Queues the current buffer again with blockFrames frames. The driver's result.
  MMRESULT requeueCurrent(std::int32_t blockFrames);

  void advance() { blockIndex_ = (blockIndex_ + 1) % kRingSize; }

  // The current buffer, as the device fills it: only between its release and its requeue may it
  // be written (the self-test) or read.
  std::span<std::int16_t> current() { return slot(blockIndex_); }

  // After the release of the current buffer (and the self-test's writing): its shadow is
  // refreshed from it, whole.
  void keepCurrent();
  // What the handler reads: the shadows of the current and the previous buffer, whole.
  std::span<const std::int16_t> heldCurrent() const { return held(blockIndex_); }
  std::span<const std::int16_t> heldPrevious() const {
    return held((blockIndex_ + kRingSize - 1) % kRingSize);
  }

  // --- for reading only (tests, diagnostics); a buffer or header the device holds may change
  // under the reader, so look at them while no capture runs, or at a slot given back.
  // A whole buffer of the ring: 4096 interleaved stereo frames.
  std::span<const std::int16_t> buffer(int index) const {
    return sampleBuffers_[static_cast<std::size_t>(index)];
  }
  // The shadow of slot index, as the handler reads it.
  std::span<const std::int16_t> shadow(int index) const { return held(index); }
  const WAVEHDR& header(int index) const { return waveHeaders_[static_cast<std::size_t>(index)]; }
  const std::array<WAVEHDR, kRingSize>& headers() const { return waveHeaders_; }
  // The slot of the block to be handled next.
  std::int32_t blockIndex() const { return blockIndex_; }
  // The open device; kNoWaveIn when none.
  HWAVEIN handle() const { return waveIn_; }
  bool capturing() const { return capturing_; }
  // The rate the open device runs at (the last one opened when none is).
  std::int32_t sampleRate() const { return sampleRate_; }

  // How many waits ran out since construction (a device that did not give a buffer back).
  int timedOutWaits() const { return timedOutWaits_; }

 private:
  void setHeader(int index, std::int32_t blockFrames);
  std::span<std::int16_t> slot(int index) {
    return sampleBuffers_[static_cast<std::size_t>(index)];
  }
  std::span<const std::int16_t> held(int index) const {
    return shadowBuffers_[static_cast<std::size_t>(index)];
  }
  // Unprepares header index until the device lets it go or the deadline passes.
  MMRESULT unprepareUntil(int index, std::chrono::steady_clock::time_point deadline);

  WaveDriver& driver_;
  // Interleaved left/right 16-bit frames, 16384 bytes each: the memory the device fills.
  std::array<std::array<std::int16_t, 2 * kBufferFrames>, kRingSize> sampleBuffers_{};
  // The shadows the handler reads, one per slot; the device never touches them.
  std::array<std::array<std::int16_t, 2 * kBufferFrames>, kRingSize> shadowBuffers_{};
  std::array<WAVEHDR, kRingSize> waveHeaders_{};
  std::int32_t blockIndex_ = 0;
  HWAVEIN waveIn_ = kNoWaveIn;
  bool capturing_ = false;
  std::int32_t sampleRate_ = kDefaultSampleRate;
  int timedOutWaits_ = 0;
};

}  // namespace kestrel
