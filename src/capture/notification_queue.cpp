// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-capacity, mutex-guarded message queue between a driver thread and its consumer.
#include "capture/notification_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace kestrel {

NotificationQueue::NotificationQueue(WakeUp wakeUp) {
  if (wakeUp == WakeUp::Descriptor) {
    wakeUp_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeUp_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
}

NotificationQueue::~NotificationQueue() {
  if (wakeUp_ >= 0) close(wakeUp_);
}

void NotificationQueue::post(const WaveMessage& message) {
  {
    std::lock_guard lock(mutex_);
    if (count_ == kCapacity) {
      ++dropped_;
      return;
    }
    ring_[(head_ + count_) % kCapacity] = message;
    ++count_;
  }
  posted_.notify_one();
  if (wakeUp_ >= 0) {
    // Adds one to the eventfd's counter: never blocks, allocates nothing. It can only fail when
    // the counter is near 2^64, which nobody reaches.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeUp_, &one, sizeof one);
  }
}

void NotificationQueue::clearWakeUp() {
  if (wakeUp_ < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(wakeUp_, &count, sizeof count);
}

bool NotificationQueue::tryTake(WaveMessage& message) {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return false;
  message = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}

bool NotificationQueue::waitTake(WaveMessage& message, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!posted_.wait_for(lock, timeout, [this] { return count_ > 0; })) return false;
  message = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}

std::size_t NotificationQueue::size() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::size_t NotificationQueue::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace kestrel
