// SPDX-License-Identifier: GPL-3.0-or-later
// One display step of each visualisation onto a plot of the design size (948 x 387), as a
// share of the block duration at 48 kHz with a 1024-point FFT (512 / 48000 s, 10.7 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "display/displays.h"

namespace kestrel {
namespace {

constexpr std::int32_t kPlotWidth = 948;
constexpr std::int32_t kPlotHeight = 387;
constexpr double kBlockSeconds = 512.0 / 48000.0;

void BM_DisplayStep(benchmark::State& state) {
  Settings settings;
  settings.visualisation = static_cast<Visualisation>(state.range(0));
  settings.fftBits = state.range(1) == 1024 ? 10 : 11;
  settings.freqScale = static_cast<std::int32_t>(state.range(2));
  settings.sampleRate = settings.fftSize() == 1024 ? 48000 : 44100;
  settings.ampScale = 100;
  const std::int32_t levelsPerPixel = 46;  // the design plot's 387 rows
  const std::int32_t n = settings.blockFrames();

  // A noise floor around -60 dB on the 100 dB scale with a few strong peaks; the stereo input
  // is noise, whose trace jumps furthest from frame to frame.
  std::mt19937 random(1);
  std::vector<std::int32_t> levels(n), average(n);
  for (std::int32_t i = 0; i < n; ++i) {
    levels[i] = 6000 + static_cast<std::int32_t>(random() % 4000);
    average[i] = 7500 + static_cast<std::int32_t>(random() % 500);
  }
  for (std::int32_t i = 40; i < n; i += 97) levels[i] = 15000;
  std::vector<std::int16_t> previous(2 * n), current(2 * n);
  for (auto* frames : {&previous, &current}) {
    for (auto& s : *frames)
      s = static_cast<std::int16_t>(static_cast<int>(random() % 16001) - 8000);
  }

  const BlockResult block{previous, current, PeakScan{}, levels, average};

  // Over the spectrographs, state.range(3) traces as noisy as the live one: a peak hold a
  // little above it, references beside it.
  std::vector<std::vector<Point>> overlayPoints(static_cast<std::size_t>(state.range(3)));
  std::vector<OverlayTrace> overlays;
  const Rgb colours[] = {rgb(0, 0, 255), rgb(255, 128, 0), rgb(0, 160, 0)};
  for (std::size_t t = 0; t < overlayPoints.size(); ++t) {
    for (std::int32_t i = 0; i < n && i < kPlotWidth; ++i) {
      const std::int32_t level =
          6000 + static_cast<std::int32_t>(random() % 4000) + (t == 0 ? 1500 : 0);
      overlayPoints[t].push_back({i, kPlotHeight - 1 - level / levelsPerPixel});
    }
    overlays.push_back({overlayPoints[t], colours[t % 3]});
  }

  Surface plot(kPlotWidth, kPlotHeight, isSpectrograph(settings.visualisation) ? kWhite : kBlack);
  auto work = std::make_unique<PlotWork>();  // owned by the View in the program
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    displayStep(plot, block, settings, levelsPerPixel, *work, overlays, {});
    benchmark::DoNotOptimize(plot.pixels());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The time of one step over the block duration: 1.0 would use up the whole block.
  state.counters["blockShare"] =
      elapsed.count() / static_cast<double>(state.iterations()) / kBlockSeconds;
}

// visualisation, FFT length, frequency scale, traces drawn over the spectrographs.
BENCHMARK(BM_DisplayStep)
    ->Name("displayStep")
    ->ArgNames({"vis", "fft", "freq", "overlays"})
    ->ArgsProduct({{static_cast<long>(Visualisation::Spectrograph),
                    static_cast<long>(Visualisation::SpectrographAverage),
                    static_cast<long>(Visualisation::SpectrogramH),
                    static_cast<long>(Visualisation::SpectrogramV),
                    static_cast<long>(Visualisation::StereoVector)},
                   {2048, 1024},
                   {1},
                   {0}})
    ->Args({static_cast<long>(Visualisation::SpectrographAverage), 2048, kFreqLog, 0})
    ->Args({static_cast<long>(Visualisation::SpectrographAverage), 1024, kFreqLog, 0})
    ->Args({static_cast<long>(Visualisation::Spectrograph), 2048, 1, 3})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
