// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the tone analyser as the window runs it: 48 kHz, a 1024-frame block at a time, and the
// figures read from the averaged powers as the Measurements window does four times a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "measure/tone_analyser.h"

namespace kestrel::measure {
namespace {

constexpr std::int32_t kRate = 48000;
constexpr std::size_t kBlockFrames = 1024;
constexpr std::size_t kBlocks = 64;  // distinct blocks, played round

// A 997 Hz tone at -1 dBFS with a little noise, as 16-bit stereo frames.
std::vector<std::int16_t> recording() {
  std::mt19937 random(7u);
  std::normal_distribution<double> noise(0.0, 3.0);
  std::vector<std::int16_t> frames(2 * kBlockFrames * kBlocks);
  for (std::size_t i = 0; i < frames.size() / 2; ++i) {
    const double s = 29204.0 * std::sin(2.0 * std::numbers::pi * 997.0 * i / kRate) + noise(random);
    frames[2 * i] = static_cast<std::int16_t>(std::lround(s));
    frames[2 * i + 1] = frames[2 * i];
  }
  return frames;
}

// One block into the analyser: the time per block against a block's 21.3 ms.
void BM_ToneAnalyser_Block48k(benchmark::State& state) {
  const std::vector<std::int16_t> frames = recording();
  ToneAnalyser analyser;
  analyser.configure(kRate);
  analyser.setSettings({ChannelMode::Sum, std::nullopt, Band::Audio, Averaging::OneSecond});
  const std::span<const std::int16_t> all(frames);
  std::size_t block = 0;
  // The history full first, so every block is timed as in a running capture.
  for (; block < kBlocks; ++block) {
    analyser.process(all.subspan(2 * kBlockFrames * block, 2 * kBlockFrames));
  }
  for (auto _ : state) {
    analyser.process(all.subspan(2 * kBlockFrames * (block % kBlocks), 2 * kBlockFrames));
    ++block;
  }
  benchmark::DoNotOptimize(analyser.transformsAveraged());
  state.counters["transforms_per_block"] = static_cast<double>(kBlockFrames) / analyser.hopFrames();
  // The processor time per block as a share of the block's duration, in percent: the counter
  // is inverted and divided by the time, so it reads time / (blocks x duration / 100).
  const double blockSeconds = static_cast<double>(kBlockFrames) / kRate;
  state.counters["block_percent"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ToneAnalyser_Block48k)->Unit(benchmark::kMicrosecond);

// Reading the figures: the averaged powers summed and analysed.
void BM_ToneAnalyser_Results48k(benchmark::State& state) {
  const std::vector<std::int16_t> frames = recording();
  ToneAnalyser analyser;
  analyser.configure(kRate);
  analyser.process(frames);
  for (auto _ : state) benchmark::DoNotOptimize(analyser.results());
}
BENCHMARK(BM_ToneAnalyser_Results48k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel::measure
