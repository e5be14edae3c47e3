// SPDX-License-Identifier: GPL-3.0-or-later
// One run of kestrel-analyze over its input: a fresh analyser on the input's simulated device
// (four buffers of zeros, the settings, Start), every block handed to the output writer and, with
// pictures, drawn as the window draws it. The fuzzer runs the same path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/analyser.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "capture/notification_queue.h"
#include "tools/kestrel_analyze/block_writer.h"
#include "tools/kestrel_analyze/input.h"
#include "tools/kestrel_analyze/measurement.h"
#include "tools/kestrel_analyze/options.h"
#include "view/view.h"

namespace kestrel::analyze {

class AnalysisRun {
 public:
  // With options.pictureDir the settings go through a View, as the window's commands do, and
  // the window is sized so that the plot has the size asked for.
  AnalysisRun(const Options& options, const AnalysisInput& input);
  ~AnalysisRun();
  AnalysisRun(const AnalysisRun&) = delete;
  AnalysisRun& operator=(const AnalysisRun&) = delete;

  // Starts, then writes blocks (and draws them in the view) until the input's data ends, --blocks
  // are written or the writer fails; then stops. Empty, or the one line (without the tool's
  // name) that says why the input ended early: the start failed, a read failed, the device
  // stopped. The blocks already written stay; a failed writer says so itself (ok()).
  // With a measurement, each frame read from the file is measured once, at the file's full
  // precision (input.precise), before its block is written.
  std::string run(BlockWriter& writer, Measurement* measurement = nullptr);

  // The picture, with options.pictureDir; null without.
  View* view() { return view_.get(); }

  // One more observer of every block (after the output and the picture), for the next run.
  void addObserver(BlockObserver& observer) { extra_ = &observer; }
  const Analyser& analyser() const { return *analyser_; }

 private:
  class Observers;
  const AnalysisInput& input_;
  sim::SimulatedDriver driver_;
  NotificationQueue queue_;
  std::unique_ptr<Analyser> analyser_;  // large: the buffers and working arrays live inside
  std::unique_ptr<View> view_;
  BlockObserver* extra_ = nullptr;
};

}  // namespace kestrel::analyze
