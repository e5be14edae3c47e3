// SPDX-License-Identifier: GPL-3.0-or-later
// The notification queue: order, the full queue, and the wake-up descriptor an event loop waits
// on.
#include "capture/notification_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

namespace kestrel {
namespace {

// Polls with a zero timeout, so it answers at once; true only when the descriptor reports POLLIN.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(NotificationQueue, WakeUpIsReadableFromPostUntilCleared) {
  NotificationQueue queue(NotificationQueue::WakeUp::Descriptor);
  const int fd = queue.wakeUpDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(readable(fd));
  queue.post({MM_WIM_DATA, 1, nullptr});
  queue.post({MM_WIM_DATA, 2, nullptr});
  EXPECT_TRUE(readable(fd));
  // Clearing the wake-up does not take messages; it only makes the descriptor unreadable again.
  queue.clearWakeUp();
  EXPECT_FALSE(readable(fd));
  // Cleared before taking: both messages are still there, in order.
  WaveMessage m;
  ASSERT_TRUE(queue.tryTake(m));
  EXPECT_EQ(m.device, 1u);
  ASSERT_TRUE(queue.tryTake(m));
  EXPECT_EQ(m.device, 2u);
  EXPECT_FALSE(queue.tryTake(m));
}

TEST(NotificationQueue, PostsFromAnotherThreadArriveInOrderAndWakeTheConsumer) {
  NotificationQueue queue(NotificationQueue::WakeUp::Descriptor);
  std::thread driver([&] {
    for (HWAVEIN i = 1; i <= 40; ++i) queue.post({MM_WIM_DATA, i, nullptr});
  });
  HWAVEIN expected = 1;
  // Clearing before draining matters: a post that lands during the drain makes the descriptor
  // readable again, so the next poll finds it instead of timing out.
  while (expected <= 40) {
    pollfd p{queue.wakeUpDescriptor(), POLLIN, 0};
    // The 5000 ms timeout turns a lost wake-up into a failure rather than a hang.
    ASSERT_EQ(poll(&p, 1, 5000), 1) << "no wake-up for message " << expected;
    queue.clearWakeUp();
    WaveMessage m;
    while (queue.tryTake(m)) EXPECT_EQ(m.device, expected++);
  }
  driver.join();
  EXPECT_EQ(queue.dropped(), 0u);
}

TEST(NotificationQueue, AFullQueueDropsAndCounts) {
  NotificationQueue queue;
  // Without WakeUp::Descriptor the queue has no descriptor and reports -1.
  EXPECT_EQ(queue.wakeUpDescriptor(), -1);
  // With no consumer, three posts beyond kCapacity cannot fit; the size stays at kCapacity and
  // dropped() counts exactly those three.
  for (std::size_t i = 0; i < NotificationQueue::kCapacity + 3; ++i) queue.post({MM_WIM_DATA});
  EXPECT_EQ(queue.size(), NotificationQueue::kCapacity);
  EXPECT_EQ(queue.dropped(), 3u);
}

}  // namespace
}  // namespace kestrel
