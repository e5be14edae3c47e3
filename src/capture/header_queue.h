// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-header protocol every wave-in driver keeps: the done flag handed over with
// release/acquire, the checks of prepare, queue and unprepare, and the queue of the headers an
// open input holds, filled strictly in the order they were queued.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "capture/driver_checks.h"
#include "capture/wave_driver.h"

namespace kestrel {

// Flags of a header the device may be writing: read with acquire, written with release, so the
// owner that sees WHDR_DONE also sees the samples and the byte count written before it.
std::uint32_t loadHeaderFlags(const WAVEHDR* header);
void storeHeaderFlags(WAVEHDR* header, std::uint32_t flags);
// The header goes back to its owner: bytes recorded first, then WHDR_DONE (release).
void markHeaderDone(WAVEHDR* header, std::uint32_t bytesRecorded);

// The headers one open input holds, oldest first. Not locked: each driver calls it under the
// lock that guards its open inputs, from the analyser's thread (prepare, add, unprepare, close)
// and from its own thread (filling).
class HeaderQueue {
 public:
  static constexpr std::size_t kCapacity = 16;  // the analyser hands out four

  // --- the analyser's calls, checked as every driver checks them (driver_checks.h)
  // Sets WHDR_PREPARED unless the header is queued (a queued header is the device's).
  static MMRESULT prepare(WAVEHDR* header);
  // Takes a prepared header into the queue (WHDR_INQUEUE set, WHDR_DONE cleared).
  // MMSYSERR_INVALPARAM, WAVERR_UNPREPARED, WAVERR_STILLPLAYING (already queued) or
  // MMSYSERR_NOMEM (full) leave everything as it was.
  MMRESULT add(WAVEHDR* header);
  // The header is not (or no longer) queued: WHDR_PREPARED cleared. The caller first deals with
  // a header still held (holds()).
  static void unprepare(WAVEHDR* header);

  bool full() const { return count_ == kCapacity; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  bool holds(const WAVEHDR* header) const { return indexOf(header).has_value(); }
  // Where the header stands in the queue (0: the one being filled), if it is queued.
  std::optional<std::size_t> indexOf(const WAVEHDR* header) const;
  // The header being filled (or next to be); null when none is queued.
  WAVEHDR* front() const { return count_ > 0 ? at(0) : nullptr; }

  // --- filling, on the driver's thread
  // The front header is full with bytesRecorded bytes: out of the queue, done, and announced
  // to target with MM_WIM_DATA (when there is a target).
  void completeFront(std::uint32_t bytesRecorded, NotificationTarget* target, HWAVEIN handle);
  // Copies `bytes` of samples (silence when data is null: a hole in the stream) into the queued
  // buffers in order; each buffer that fills is completed as above. Returns how many bytes
  // found no buffer and were dropped.
  std::size_t write(const void* data, std::size_t bytes, NotificationTarget* target,
                    HWAVEIN handle);

  // --- giving headers back unfilled
  // Takes one header out (the device is gone): done with nothing recorded. False if not held.
  bool release(const WAVEHDR* header);
  // Hands every header back done with nothing recorded; nothing is announced (closing).
  void releaseAll();

 private:
  WAVEHDR* at(std::size_t i) const { return queue_[(head_ + i) % kCapacity]; }

  std::array<WAVEHDR*, kCapacity> queue_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::uint32_t filled_ = 0;  // bytes already in the front buffer (write)
};

}  // namespace kestrel
