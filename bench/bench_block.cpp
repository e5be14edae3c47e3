// SPDX-License-Identifier: GPL-3.0-or-later
// One whole block of the handler: the simulated device fills a buffer, its notification runs
// release, peaks, transform input, transform, levels and average, and the requeue.
#include <benchmark/benchmark.h>

#include <memory>

#include "capture/analyser.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "capture/notification_queue.h"
#include "view/view.h"

namespace kestrel {
namespace {

// An analyser on a simulated input of noise, stepped one buffer at a time.
struct Rig {
  Rig() : driver(noise()), analyser(std::make_unique<Analyser>(driver, queue)) {}
  static sim::Config noise() {
    sim::Config config;
    config.inputs.push_back({"noise", kAllWaveFormats, sim::noise(1, 20000), {}});
    return config;
  }
  // Starts the capture, then runs a block per iteration; false when the start failed.
  bool run(benchmark::State& state) {
    if (analyser->start(0).outcome != StartOutcome::Started) {
      state.SkipWithError("start failed");
      return false;
    }
    WaveMessage message;
    for (auto _ : state) {
      driver.deliverBuffer();
      while (queue.tryTake(message)) analyser->handleMessage(message);
    }
    analyser->stop();
    state.SetItemsProcessed(state.iterations());
    return true;
  }
  sim::SimulatedDriver driver;
  NotificationQueue queue;
  std::unique_ptr<Analyser> analyser;
};

void BM_WholeBlock(benchmark::State& state) {
  Rig rig;
  auto& analyser = rig.analyser;
  analyser->changeFftSize(static_cast<std::int32_t>(state.range(0)));
  analyser->setAmpScale(static_cast<std::int32_t>(state.range(1)));
  analyser->setWeighting(static_cast<std::int32_t>(state.range(2)));
  if (rig.run(state)) benchmark::DoNotOptimize(analyser->work().binLevels.data());
}
// fft bits, amplitude scale, weighting: the defaults, and the costliest per-bin path.
BENCHMARK(BM_WholeBlock)
    ->Name("wholeBlock")
    ->ArgNames({"bits", "scale", "weighting"})
    ->Args({10, 2, 0})
    ->Args({11, 2, 0})
    ->Args({12, 2, 0})
    ->Args({11, 135, 65})
    ->Unit(benchmark::kMicrosecond);

// One whole block and the spectrograph's display step through the View, as the window runs it:
// 48 kHz, 1024 points, the design plot of 948 x 387. blockShare is the time over the block's
// 512 / 48000 s.
void BM_WholeBlockAndDisplay(benchmark::State& state) {
  Rig rig;
  auto view = std::make_unique<View>(*rig.analyser);
  rig.analyser->setObserver(view.get());
  view->resize(kDesignClientWidth, kDesignClientHeight);
  view->setSampleRate(48000);
  view->changeFftSize(10);
  view->setAmplitudeScale(static_cast<std::int32_t>(state.range(0)));
  view->setVisualisation(Visualisation::Spectrograph);
  if (rig.run(state)) benchmark::DoNotOptimize(view->plot().pixels());
  rig.analyser->setObserver(nullptr);
}
BENCHMARK(BM_WholeBlockAndDisplay)
    ->Name("wholeBlockAndDisplay")
    ->ArgNames({"scale"})
    ->Arg(2)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
