// SPDX-License-Identifier: GPL-3.0-or-later
// A window over a simulated input, driven one buffer at a time, with message boxes that are
// recorded and answered at once.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/message_boxes.h"
#include "app/tform1.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "diagnostics/scripted_process_starter.h"

namespace kestrel::testing {

// Records every box. A box is "open" while show() runs: whileOpen, if set, runs then (once),
// as the blocks that arrive while a real box waits for the user do.
struct RecordingBoxes final : app::MessageBoxes {
  std::vector<app::MessageBox> shown;
  std::vector<app::MessageBox> replaced;
  std::function<void()> whileOpen;
  int open = 0;

  void show(const app::MessageBox& box) override {
    shown.push_back(box);
    ++open;
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    --open;
  }
  bool replaceOpen(const app::MessageBox& box) override {
    if (open == 0) return false;
    replaced.push_back(box);
    return true;
  }
};

// Runs the event loop until done() holds, for at most timeout: for what Qt itself does after a
// delay (a button pressed by its shortcut is clicked 100 ms later).
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

// The first row (logical pixels, may be fractional) of the box's picture that differs from its
// background, in a column right of its title: where the frame's top line is drawn.
inline double drawnTopLine(QWidget* box) {
  const QImage picture = box->grab().toImage();
  const double ratio = picture.devicePixelRatio();
  const int x = picture.width() - static_cast<int>(20 * ratio);
  const QRgb background = picture.pixel(x, 0);
  for (int y = 0; y < picture.height(); ++y) {
    if (picture.pixel(x, y) != background) return y / ratio;
  }
  return picture.height() / ratio;
}

inline sim::Config inputs(std::vector<std::string> names, SourcePtr signal = nullptr) {
  sim::Config config;
  for (std::string& name : names) {
    config.inputs.push_back({std::move(name), kAllWaveFormats, signal, MixerId{0}});
  }
  return config;
}

struct WindowRig {
  explicit WindowRig(sim::Config config) : driver(std::move(config)) {
    form = std::make_unique<app::TForm1>(driver, boxes, starter);
    form->show();
    pump();
  }
  ~WindowRig() {
    form->close();
    form.reset();
  }

  // The event loop runs until nothing is left to do: notifications, layouts, repaints.
  static void pump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
  }
  // The device fills n buffers; each notification reaches the window through its event loop.
  void deliver(int n = 1) {
    for (int i = 0; i < n; ++i) {
      driver.deliverBuffer();
      pump();
    }
  }
  app::TForm1& w() { return *form; }

  sim::SimulatedDriver driver;
  RecordingBoxes boxes;
  ScriptedProcessStarter starter;  // no program is known: every start fails
  std::unique_ptr<app::TForm1> form;
};

}  // namespace kestrel::testing
