// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze's measurements: the tone analyser fed every frame of the input once, with its
// figures for each block (the last second's powers, as the window shows by default) and for the
// whole input (every transform's powers averaged).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "measure/tone_analyser.h"
#include "measure/tone_results.h"
#include "tools/kestrel_analyze/options.h"

namespace kestrel {
class SndfileDoubleReader;
}

namespace kestrel::analyze {

class Measurement {
 public:
  // perBlock: the figures of every block are wanted (--measure), not only the summary.
  Measurement(const Options& options, std::int32_t sampleRate, bool perBlock);

  // Interleaved stereo frames as the input delivered them: read at full precision from a file,
  // or 16-bit from a live capture. Each frame must come once.
  void process(std::span<const double> frames);
  void process(std::span<const std::int16_t> frames);
  // Reads the next `frames` frames of the file at full precision and processes them; false when
  // fewer came (the reason, if any, is the reader's readError()).
  bool processFrom(SndfileDoubleReader& reader, std::int64_t frames);

  // The last second's figures; none until the analyser's history is full, or without perBlock.
  std::optional<measure::ToneResults> blockResults();
  // The figures from the powers of every transform so far; none until the history was full.
  std::optional<measure::ToneResults> summary();

 private:
  measure::ToneAnalyser summary_;
  std::optional<measure::ToneAnalyser> perBlock_;
  std::vector<double> scratch_;  // one read of the file, allocated once
};

}  // namespace kestrel::analyze
