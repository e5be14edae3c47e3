// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cost per block: the notification taken from the queue, the block handler, the
// display step, and the repaint of what the block changed into the window's backing store (Qt's
// offscreen platform, whose backing store is an image in memory), as a share of the block; and
// the same with the Measurements window open, its figures read as often as its timer reads them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/application.h"
#include "app/measurements_window.h"
#include "app/message_boxes.h"
#include "app/tform1.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "diagnostics/scripted_process_starter.h"

namespace kestrel {
namespace {

struct NoBoxes final : app::MessageBoxes {
  void show(const app::MessageBox&) override {}
  bool replaceOpen(const app::MessageBox&) override { return false; }
};

app::Application& application() {
  static int argc = 1;
  static char name[] = "kestrel_window_bench";
  static char* argv[] = {name, nullptr};
  static auto* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // or the platform asked for: xcb measures X too
    return new app::Application(argc, argv);
  }();
  return *app;
}

void BM_WindowBlock(benchmark::State& state) {
  application();
  const auto rate = static_cast<std::int32_t>(state.range(0));
  const auto bits = static_cast<std::int32_t>(state.range(1));
  const bool measuring = state.range(2) != 0;
  sim::Config config;
  config.inputs.push_back(
      {"noise", kAllWaveFormats, sim::sines({{1000.0, 9000.0}, {5000.0, 2000.0}}), {}});
  sim::SimulatedDriver driver(std::move(config));
  NoBoxes boxes;
  ScriptedProcessStarter starter;
  app::TForm1 window(driver, boxes, starter);
  window.show();
  window.view().setSampleRate(rate);
  window.view().changeFftSize(bits);
  if (measuring) window.Measurements1->trigger();
  window.StartButton->click();
  // The blocks between two readings of the figures (four a second, of the sound's time).
  const int readEvery = std::max(1, static_cast<int>(rate / (1 << (bits - 1)) / 4));
  int untilRead = readEvery;
  for (int i = 0; i < 8; ++i) {  // past the warm-up, every buffer filled once
    driver.deliverBuffer();
    QCoreApplication::processEvents();
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    driver.deliverBuffer();
    // The wake-up, the handler, the update of the changed rectangles, and the repaint.
    QCoreApplication::processEvents();
    // The window's timer runs by the clock, which here runs faster than the sound: read as often
    // as it would in real time.
    if (measuring && --untilRead == 0) {
      window.measurements()->refresh();
      untilRead = readEvery;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double blockSeconds = static_cast<double>(1 << (bits - 1)) / rate;
  state.counters["blockShare"] =
      elapsed.count() / static_cast<double>(state.iterations()) / blockSeconds;
  window.StartButton->click();
  window.close();
}
// sample rate, FFT bits, Measurements window open: the defaults, and the most blocks a second.
BENCHMARK(BM_WindowBlock)
    ->Name("windowBlock")
    ->ArgNames({"rate", "bits", "measurements"})
    ->Args({44100, 11, 0})
    ->Args({44100, 11, 1})
    ->Args({48000, 10, 0})
    ->Args({48000, 10, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
