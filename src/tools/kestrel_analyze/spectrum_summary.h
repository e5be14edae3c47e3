// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze --spectrum-summary: per bin, over every block of the run, the last block's
// level, the long-time average and the maximum, written after the run as the spectrum CSV.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/analyser.h"
#include "export/atomic_file.h"
#include "export/spectrum_csv.h"

namespace kestrel::analyze {

class SpectrumSummary final : public BlockObserver {
 public:
  // Reads each block's transform output from analyser, as the engine powers it (with its
  // weighting). Room for the largest FFT is taken here: a block allocates nothing.
  explicit SpectrumSummary(const Analyser& analyser);

  void displayStep(const BlockResult& block) override;

  std::int64_t blocks() const { return blocks_; }

  // current_dbfs (the last block), average_dbfs (the mean power over all blocks) and hold_dbfs
  // (the largest power of each bin) with the run's settings; with no block, only frequencies.
  SpectrumTable table(
      std::chrono::system_clock::time_point time = std::chrono::system_clock::now()) const;

 private:
  const Analyser& analyser_;
  std::int32_t bins_ = 0;         // of the blocks summed so far
  std::int64_t blocks_ = 0;       // summed so far
  std::vector<double> last_;      // power of the last block, per bin
  std::vector<double> largest_;   // largest power, per bin
  std::vector<long double> sum_;  // sum of the powers: many blocks lose no precision
};

// Writes summary's table into path, atomically; the error names the file and the reason.
Result<Written> writeSpectrumSummary(const SpectrumSummary& summary, const std::string& path);

}  // namespace kestrel::analyze
