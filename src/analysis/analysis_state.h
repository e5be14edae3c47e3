// SPDX-License-Identifier: GPL-3.0-or-later
// What the analyser keeps between blocks for the chosen FFT length and window: the transform
// engine, the window table and the long-time average, with the operations that change them
// together. The choices themselves are held in Settings; this is what is built from them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "analysis/fft.h"
#include "analysis/fft_sizes.h"
#include "analysis/levels.h"
#include "analysis/window.h"

namespace kestrel {

class AnalysisState {
 public:
  // Starts as the program does: changeFftSize(11) with the Hanning window.
  AnalysisState();

  // Replaces the engine for 2^bits points (10, 11 or 12), rebuilds the window table for it and
  // resets the average. The new engine is built before the old one goes, so a failed
  // allocation leaves everything as it was.
  void changeFftSize(std::int32_t bits, WindowFunction window);

  // Rebuilds the table for the current size and the window, then resets the average.
  void buildWindowTable(WindowFunction window);

  void resetAverage() { average.resetAverage(); }

  // The sizes of the engine in use.
  FftSizes sizes() const { return deriveBlockSizes(fftEngine_->log2Size()); }
  const fft& fftEngine() const { return *fftEngine_; }
  // Entries 0 .. fftSize - 1 are the window for the current length.
  std::span<const std::int32_t> windowTable() const {
    return std::span(windowTable_).first(static_cast<std::size_t>(fftEngine_->size()));
  }

  LongTimeAverage average;

 private:
  std::unique_ptr<fft> fftEngine_;
  std::array<std::int32_t, kMaxFftSize> windowTable_{};
};

}  // namespace kestrel
