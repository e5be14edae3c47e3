// SPDX-License-Identifier: GPL-3.0-or-later
// The header hand-over between a driver's thread and the analyser's, and the queue of held
// headers.
#include "capture/header_queue.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kestrel {

// std::atomic_ref needs a non-const object, hence the const_cast; the acquire load itself writes
// nothing.
std::uint32_t loadHeaderFlags(const WAVEHDR* header) {
  return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(header->dwFlags))
      .load(std::memory_order_acquire);
}

void storeHeaderFlags(WAVEHDR* header, std::uint32_t flags) {
  std::atomic_ref<std::uint32_t>(header->dwFlags).store(flags, std::memory_order_release);
}

void markHeaderDone(WAVEHDR* header, std::uint32_t bytesRecorded) {
  header->dwBytesRecorded = bytesRecorded;
  // WHDR_INQUEUE is cleared in the same release store that sets WHDR_DONE, so the owner never sees
  // a header that is both done and still queued.
  storeHeaderFlags(header, (loadHeaderFlags(header) & ~WHDR_INQUEUE) | WHDR_DONE);
}

MMRESULT HeaderQueue::prepare(WAVEHDR* header) {
  if (const MMRESULT r = checks::header(header); r != MMSYSERR_NOERROR) return r;
  const std::uint32_t flags = loadHeaderFlags(header);
  // A header already queued keeps its flags untouched, yet the call still reports success.
  if ((flags & WHDR_INQUEUE) == 0) storeHeaderFlags(header, flags | WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT HeaderQueue::add(WAVEHDR* header) {
  if (const MMRESULT r = checks::queuedHeader(header); r != MMSYSERR_NOERROR) return r;
  const std::uint32_t flags = loadHeaderFlags(header);
  // Each rejection below returns before any flag or slot changes, and the order fixes which error
  // wins.
  if ((flags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((flags & WHDR_INQUEUE) != 0 || holds(header)) return WAVERR_STILLPLAYING;
  if (full()) return MMSYSERR_NOMEM;
  storeHeaderFlags(header, (flags & ~WHDR_DONE) | WHDR_INQUEUE);
  // The slot after the last held header wraps around the ring: head 14 with count 3 lands in slot
  // 1.
  queue_[(head_ + count_) % kCapacity] = header;
  ++count_;
  return MMSYSERR_NOERROR;
}

void HeaderQueue::unprepare(WAVEHDR* header) {
  storeHeaderFlags(header, loadHeaderFlags(header) & ~WHDR_PREPARED);
}

std::optional<std::size_t> HeaderQueue::indexOf(const WAVEHDR* header) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (at(i) == header) return i;
  }
  return std::nullopt;
}

void HeaderQueue::completeFront(std::uint32_t bytesRecorded, NotificationTarget* target,
                                HWAVEIN handle) {
  if (count_ == 0) return;
  WAVEHDR* header = at(0);
  // The queue advances and filled_ resets before the done flag is published, so the next write
  // starts at byte 0 of the next header.
  head_ = (head_ + 1) % kCapacity;
  --count_;
  filled_ = 0;
  markHeaderDone(header, bytesRecorded);
  if (target != nullptr) target->post({MM_WIM_DATA, handle, header});
}

std::size_t HeaderQueue::write(const void* data, std::size_t bytes, NotificationTarget* target,
                               HWAVEIN handle) {
  const auto* from = static_cast<const char*>(data);
  std::size_t done = 0;
  while (count_ > 0) {
    WAVEHDR* header = at(0);
    // For example, a 4096-byte buffer with 4000 filled and 300 bytes arriving takes 96, completes,
    // and the other 204 go to the next header.
    const std::size_t take = std::min<std::size_t>(header->dwBufferLength - filled_, bytes - done);
    if (take > 0) {
      char* to = header->lpData + filled_;
      if (from != nullptr) {
        std::memcpy(to, from + done, take);
      } else {
        std::memset(to, 0, take);
      }
    }
    filled_ += static_cast<std::uint32_t>(take);
    done += take;
    if (filled_ < header->dwBufferLength) break;  // all arrived data is in; the buffer waits
    completeFront(header->dwBufferLength, target, handle);
    // Stops once the data is used up, so no later header is touched by an empty pass.
    if (done == bytes) break;
  }
  return bytes - done;
}

bool HeaderQueue::release(const WAVEHDR* header) {
  const std::optional<std::size_t> position = indexOf(header);
  if (!position) return false;
  WAVEHDR* taken = at(*position);
  // Later entries move up one slot to close the gap; head_ stays, so the order is kept.
  for (std::size_t i = *position; i + 1 < count_; ++i) {
    queue_[(head_ + i) % kCapacity] = queue_[(head_ + i + 1) % kCapacity];
  }
  --count_;
  // Taking out the front header drops its partial fill; whatever was copied stays in its buffer,
  // but it is reported as 0 bytes.
  if (*position == 0) filled_ = 0;
  markHeaderDone(taken, 0);
  return true;
}

void HeaderQueue::releaseAll() {
  while (count_ > 0) {
    markHeaderDone(at(0), 0);
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
  filled_ = 0;
}

}  // namespace kestrel
