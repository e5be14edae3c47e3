// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum summary of a run: powers collected per block, turned into dBFS once at the end.
#include "tools/kestrel_analyze/spectrum_summary.h"

#include <algorithm>

#include "analysis/fft_sizes.h"
#include "export/spectrum_levels.h"

namespace kestrel::analyze {

SpectrumSummary::SpectrumSummary(const Analyser& analyser)
    : analyser_(analyser), last_(kMaxBins), largest_(kMaxBins), sum_(kMaxBins) {}

void SpectrumSummary::displayStep(const BlockResult& block) {
  const std::int32_t bins = block.bins();
  // The FFT size does not change during a run; if it ever did, the summary starts again at
  // the new size rather than mixing bins of two sizes.
  if (bins != bins_) {
    bins_ = bins;
    blocks_ = 0;
    std::fill(largest_.begin(), largest_.end(), 0.0);
    std::fill(sum_.begin(), sum_.end(), 0.0L);
  }
  const Settings& settings = analyser_.settings();
  const auto& output = analyser_.work().fftOutput;
  for (std::int32_t bin = 0; bin < bins; ++bin) {
    const auto i = static_cast<std::size_t>(bin);
    const double power = binPowerOf(output[i], bin, settings);
    last_[i] = power;
    largest_[i] = std::max(largest_[i], power);
    sum_[i] += power;
  }
  ++blocks_;
}

SpectrumTable SpectrumSummary::table(std::chrono::system_clock::time_point time) const {
  const Settings& settings = analyser_.settings();
  SpectrumTable table;
  table.metadata = spectrumMetadata(settings, time);
  const std::int32_t fftSize = settings.fftSize();
  const std::int32_t bins = fftSize / 2;
  for (std::int32_t bin = 0; bin < bins; ++bin) {
    table.frequencyHz.push_back(static_cast<double>(bin) * settings.sampleRate / fftSize);
  }
  if (blocks_ == 0 || bins_ != bins) return table;
  auto& current = table.trace(Trace::Current).emplace();
  auto& average = table.trace(Trace::Average).emplace();
  auto& hold = table.trace(Trace::Hold).emplace();
  for (std::size_t i = 0; i < static_cast<std::size_t>(bins); ++i) {
    current.push_back(dbfsOfPower(last_[i], fftSize));
    // The mean power is rounded to double before its root, as the engine's average is.
    average.push_back(dbfsOfPower(static_cast<double>(sum_[i] / blocks_), fftSize));
    hold.push_back(dbfsOfPower(largest_[i], fftSize));
  }
  return table;
}

Result<Written> writeSpectrumSummary(const SpectrumSummary& summary, const std::string& path) {
  return writeFileAtomically(path, writeSpectrumCsv(summary.table()));
}

}  // namespace kestrel::analyze
