// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-header protocol both drivers keep: the checks of prepare and queue, the order of
// filling, a buffer filled in pieces, and headers handed back unfilled.
#include "capture/header_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "capture/notification_queue.h"

namespace kestrel {
namespace {

struct Buffers {
  explicit Buffers(std::uint32_t bytes) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
      data[i].assign(bytes, '\0');
      headers[i].lpData = data[i].data();
      headers[i].dwBufferLength = bytes;
    }
  }
  std::array<std::vector<char>, 3> data;
  std::array<WAVEHDR, 3> headers{};
};

// Prepares every header and queues them in order.
void queueAll(Buffers& b, HeaderQueue& queue) {
  for (WAVEHDR& header : b.headers) {
    HeaderQueue::prepare(&header);
    ASSERT_EQ(queue.add(&header), MMSYSERR_NOERROR);
  }
}

TEST(HeaderQueue, QueueingChecksThePreparationAndRefusesAHeaderTwice) {
  Buffers b(8);
  HeaderQueue queue;
  WAVEHDR* header = &b.headers[0];
  EXPECT_EQ(queue.add(nullptr), MMSYSERR_INVALPARAM);
  WAVEHDR noData;
  noData.dwBufferLength = 8;
  EXPECT_EQ(queue.add(&noData), MMSYSERR_INVALPARAM);
  EXPECT_EQ(queue.add(header), WAVERR_UNPREPARED);

  ASSERT_EQ(HeaderQueue::prepare(header), MMSYSERR_NOERROR);
  EXPECT_EQ(loadHeaderFlags(header), WHDR_PREPARED);
  ASSERT_EQ(queue.add(header), MMSYSERR_NOERROR);
  EXPECT_EQ(loadHeaderFlags(header), WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_EQ(queue.add(header), WAVERR_STILLPLAYING);
  EXPECT_EQ(queue.size(), 1u);
  // Preparing a queued header changes nothing: it is the device's.
  storeHeaderFlags(header, WHDR_INQUEUE);
  EXPECT_EQ(HeaderQueue::prepare(header), MMSYSERR_NOERROR);
  EXPECT_EQ(loadHeaderFlags(header), WHDR_INQUEUE);
}

TEST(HeaderQueue, FullQueueRefusesMore) {
  HeaderQueue queue;
  std::array<char, 4> data{};
  std::array<WAVEHDR, HeaderQueue::kCapacity + 1> headers{};
  for (WAVEHDR& header : headers) {
    header.lpData = data.data();
    header.dwBufferLength = 4;
    HeaderQueue::prepare(&header);
  }
  for (std::size_t i = 0; i < HeaderQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.add(&headers[i]), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(queue.add(&headers.back()), MMSYSERR_NOMEM);
  EXPECT_EQ(loadHeaderFlags(&headers.back()) & WHDR_INQUEUE, 0u);
}

// Arriving data in pieces of any size fills the buffers in queue order, each announced once,
// when it is full, done with its length recorded.
TEST(HeaderQueue, PiecesFillTheBuffersInOrderAndEachFullOneIsAnnounced) {
  Buffers b(8);
  HeaderQueue queue;
  NotificationQueue target;
  ASSERT_NO_FATAL_FAILURE(queueAll(b, queue));
  std::vector<char> stream(26);
  std::iota(stream.begin(), stream.end(), 'a');
  std::size_t at = 0;
  std::size_t dropped = 0;
  for (std::size_t piece : {3u, 7u, 1u, 13u, 2u}) {
    dropped += queue.write(stream.data() + at, piece, &target, 9);
    at += piece;
  }
  EXPECT_EQ(dropped, 2u);  // 24 bytes fill the three buffers; the last 2 find none
  for (std::size_t i = 0; i < 3; ++i) {
    WaveMessage message;
    ASSERT_TRUE(target.tryTake(message));
    EXPECT_EQ(message.message, MM_WIM_DATA);
    EXPECT_EQ(message.device, 9u);
    EXPECT_EQ(message.header, &b.headers[i]);
    EXPECT_EQ(loadHeaderFlags(&b.headers[i]), WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(b.headers[i].dwBytesRecorded, 8u);
    EXPECT_EQ(std::string(b.data[i].begin(), b.data[i].end()),
              std::string(stream.begin() + 8 * i, stream.begin() + 8 * i + 8));
  }
  EXPECT_TRUE(queue.empty());
}

TEST(HeaderQueue, HeadersHandedBackUnfilledAreDoneWithNothingRecordedAndNotAnnounced) {
  Buffers b(8);
  HeaderQueue queue;
  NotificationQueue target;
  ASSERT_NO_FATAL_FAILURE(queueAll(b, queue));
  queue.write("abc", 3, &target, 1);  // the front buffer is part filled
  EXPECT_TRUE(queue.release(&b.headers[0]));
  EXPECT_FALSE(queue.release(&b.headers[0]));
  EXPECT_EQ(b.headers[0].dwBytesRecorded, 0u);
  EXPECT_EQ(loadHeaderFlags(&b.headers[0]) & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(queue.front(), &b.headers[1]);
  // The next buffer starts filling at its beginning.
  queue.write("12345678", 8, &target, 1);
  EXPECT_EQ(std::string(b.data[1].begin(), b.data[1].end()), "12345678");

  queue.releaseAll();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(loadHeaderFlags(&b.headers[2]) & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(target.size(), 1u);  // only the buffer that filled
  HeaderQueue::unprepare(&b.headers[2]);
  EXPECT_EQ(loadHeaderFlags(&b.headers[2]) & WHDR_PREPARED, 0u);
}

TEST(WaveFormat, OnlySixteenBitStereoPcmWithNothingAppendedIsAccepted) {
  EXPECT_TRUE(isPcmStereo16(pcmStereo16(44100)));
  EXPECT_TRUE(isPcmStereo16(pcmStereo16(8000)));
  WAVEFORMATEX extended = pcmStereo16(44100);
  extended.cbSize = 22;
  EXPECT_FALSE(isPcmStereo16(extended));
  WAVEFORMATEX tooFast = pcmStereo16(0x40000000u);  // the byte rate does not fit in 32 bits
  EXPECT_FALSE(isPcmStereo16(tooFast));
}

}  // namespace
}  // namespace kestrel
