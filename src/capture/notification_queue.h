// SPDX-License-Identifier: GPL-3.0-or-later
// The notification target of a program: the driver's thread posts, the analyser's thread takes
// the messages in order. Fixed capacity, so posting never allocates. With a wake-up, every post
// also makes a file descriptor readable, so an event loop (the window's) can wait for messages
// without polling.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "capture/wave_driver.h"

namespace kestrel {

class NotificationQueue final : public NotificationTarget {
 public:
  static constexpr std::size_t kCapacity = 64;  // a device has at most four buffers out

  enum class WakeUp { None, Descriptor };
  explicit NotificationQueue(WakeUp wakeUp = WakeUp::None);
  ~NotificationQueue() override;
  NotificationQueue(const NotificationQueue&) = delete;
  NotificationQueue& operator=(const NotificationQueue&) = delete;

  // Any thread. A message that finds the queue full is counted in dropped() and lost.
  void post(const WaveMessage& message) override;

  // The consumer's thread: the oldest message, if any, without waiting.
  bool tryTake(WaveMessage& message);
  // The consumer's thread: waits at most timeout for a message.
  bool waitTake(WaveMessage& message, std::chrono::milliseconds timeout);

  // With WakeUp::Descriptor: an eventfd that is readable once a message has been posted since
  // the last clearWakeUp(); -1 without. The consumer clears it, then takes every message.
  int wakeUpDescriptor() const { return wakeUp_; }
  void clearWakeUp();

  std::size_t size() const;
  std::size_t dropped() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::array<WaveMessage, kCapacity> ring_{};
  std::size_t head_ = 0;   // next to take
  std::size_t count_ = 0;  // messages waiting
  std::size_t dropped_ = 0;
  int wakeUp_ = -1;
};

}  // namespace kestrel
