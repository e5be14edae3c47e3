// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that the tone analyser allocates nothing per block: fed the window's 1024-frame blocks
// in every sample format, and read as the Measurements window reads it, it counts no heap
// allocation once configured.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "common/counting_allocator.h"
#include "measure/tone_analyser.h"

namespace kestrel::measure {
namespace {

TEST(ToneAnalyserAllocation, NoBlockAndNoReadingAllocates) {
  // Arrays, not vectors: this file's own allocations would meet the counting allocator inline.
  constexpr std::size_t kFrames = 1024;
  static std::array<std::int16_t, 2 * kFrames> block16;
  static std::array<float, 2 * kFrames> blockFloat;
  static std::array<double, 2 * kFrames> blockDouble;
  for (std::size_t i = 0; i < kFrames; ++i) {
    const double x = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0);
    block16[2 * i] = block16[2 * i + 1] = static_cast<std::int16_t>(std::lround(x * 32768.0));
    blockFloat[2 * i] = blockFloat[2 * i + 1] = static_cast<float>(x);
    blockDouble[2 * i] = blockDouble[2 * i + 1] = x;
  }
  for (Averaging averaging :
       {Averaging::OneBlock, Averaging::OneSecond, Averaging::FiveSeconds, Averaging::UntilReset}) {
    SCOPED_TRACE(static_cast<int>(averaging));
    ToneAnalyser analyser;
    analyser.configure(48000);
    analyser.setSettings({ChannelMode::Sum, std::nullopt, Band::Audio, averaging});
    ToneResults results;
    const long before = testing::allocations.load();
    // Past the history's filling and several turns of the sliding averages' slots.
    for (int block = 0; block < 1200; ++block) {
      switch (block % 3) {
        case 0:
          analyser.process(std::span<const std::int16_t>(block16));
          break;
        case 1:
          analyser.process(std::span<const float>(blockFloat));
          break;
        default:
          analyser.process(std::span<const double>(blockDouble));
          break;
      }
      if (block % 12 == 0) results = analyser.results();
    }
    analyser.reset();
    analyser.process(std::span<const std::int16_t>(block16));
    EXPECT_EQ(testing::allocations.load() - before, 0);
    EXPECT_TRUE(results.levelDbfs.has_value());
  }
}

}  // namespace
}  // namespace kestrel::measure
