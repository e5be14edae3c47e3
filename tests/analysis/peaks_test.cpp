// SPDX-License-Identifier: GPL-3.0-or-later
// Peak-to-peak and clip detection over the previous and the current buffer.
#include "analysis/peaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace kestrel {
namespace {

// Each buffer holds 2 * kFrames interleaved stereo samples: even indexes are left, odd indexes are
// right.
constexpr std::int32_t kFrames = 256;

// Two zeroed buffers of equal length, so a test only sets the samples it cares about. scan()
// passes previous before current.
struct Buffers {
  std::vector<std::int16_t> previous = std::vector<std::int16_t>(2 * kFrames);
  std::vector<std::int16_t> current = std::vector<std::int16_t>(2 * kFrames);
  PeakScan scan() const { return scanPeaks(previous, current); }
};

TEST(Peaks, SilenceHasNoPeakAndNoClip) {
  const PeakScan scan = Buffers{}.scan();
  EXPECT_EQ(scan.peakLeft(), 0);
  EXPECT_EQ(scan.peakRight(), 0);
  EXPECT_FALSE(scan.clipLeft);
  EXPECT_FALSE(scan.clipRight);
}

TEST(Peaks, FullScaleSquareClipsWithTheWholeRange) {
  Buffers b;
  for (std::int32_t j = 0; j < kFrames; ++j) {
    // Alternating extremes in both channels of both buffers. The peak is max minus min: 32767 -
    // (-32768) = 65535.
    const std::int16_t v = j % 2 ? std::int16_t{-32768} : std::int16_t{32767};
    b.previous[2 * j] = b.previous[2 * j + 1] = v;
    b.current[2 * j] = b.current[2 * j + 1] = v;
  }
  const PeakScan scan = b.scan();
  EXPECT_EQ(scan.peakLeft(), 65535);
  EXPECT_EQ(scan.peakRight(), 65535);
  EXPECT_TRUE(scan.clipLeft);
  EXPECT_TRUE(scan.clipRight);
}

TEST(Peaks, OneClipValueAnywhereInEitherBufferSetsItsChannelOnly) {
  struct Case {
    bool inPrevious;
    int channel;
    std::int16_t value;
  };
  for (const Case c : {Case{true, 0, -32768}, Case{false, 1, 32767}, Case{true, 1, 32767},
                       Case{false, 0, -32768}}) {
    Buffers b;
    (c.inPrevious ? b.previous : b.current)[2 * 100 + c.channel] = c.value;
    const PeakScan scan = b.scan();
    EXPECT_EQ(scan.clipLeft, c.channel == 0);
    EXPECT_EQ(scan.clipRight, c.channel == 1);
    // With all other samples 0, the peak is the distance from 0: 32768 for -32768 and 32767 for
    // 32767.
    EXPECT_EQ(c.channel == 0 ? scan.peakLeft() : scan.peakRight(), c.value < 0 ? 32768 : 32767);
  }
}

TEST(Peaks, NearFullScaleIsNotAClip) {
  Buffers b;
  // The left channel's extremes are split across the two buffers: 32766 - (-32767) = 65533.
  // Neither value is full scale, so there is no clip.
  b.previous[0] = 32766;
  b.current[2] = -32767;
  const PeakScan scan = b.scan();
  EXPECT_EQ(scan.peakLeft(), 65533);
  EXPECT_FALSE(scan.clipLeft);
}

// Every frame count the analyser uses and a few odd ones (ragged ends), random samples with the
// extremes placed anywhere: the same extremes as a plain scan of each channel.
TEST(Peaks, ExtremesOfRandomBuffersOfEveryLength) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  // The counts include 0 frames and odd counts on either side of powers of two.
  for (const std::size_t frames : {0u, 1u, 3u, 15u, 16u, 17u, 33u, 512u, 1024u, 2048u, 2051u}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::int16_t> previous(2 * frames), current(2 * frames);
      // Trial 0 gives spread 1, so every sample is 0. Later trials widen the range: trial 19 gives
      // spread 32301. Truncating % keeps the sample's sign.
      const int spread = 1 + trial * 1700;
      for (auto* buffer : {&previous, &current}) {
        for (auto& s : *buffer) s = static_cast<std::int16_t>(sample(random) % spread);
      }
      // The reference starts from PeakScan's default values, so a 0-frame scan must return those
      // same defaults.
      PeakScan expected;
      for (std::size_t j = 0; j < 2 * frames; ++j) {
        // Samples at the same index in both buffers count toward the same channel.
        for (const std::int16_t s : {previous[j], current[j]}) {
          std::int32_t& max = j % 2 == 0 ? expected.maxLeft : expected.maxRight;
          std::int32_t& min = j % 2 == 0 ? expected.minLeft : expected.minRight;
          max = std::max<std::int32_t>(max, s);
          min = std::min<std::int32_t>(min, s);
        }
      }
      const PeakScan scan = scanPeaks(previous, current);
      // ASSERT stops at the first mismatch, reporting its frame count and trial.
      ASSERT_EQ(scan.maxLeft, expected.maxLeft) << frames << " frames, trial " << trial;
      ASSERT_EQ(scan.minLeft, expected.minLeft) << frames << " frames, trial " << trial;
      ASSERT_EQ(scan.maxRight, expected.maxRight) << frames << " frames, trial " << trial;
      ASSERT_EQ(scan.minRight, expected.minRight) << frames << " frames, trial " << trial;
    }
  }
}

}  // namespace
}  // namespace kestrel
