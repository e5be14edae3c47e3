// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser's per-length state: engine, window table and long-time average change together.
#include "analysis/analysis_state.h"

#include <utility>

#include "base/contract.h"

namespace kestrel {

AnalysisState::AnalysisState() {
  changeFftSize(kDefaultFftBits, WindowFunction::Hanning);
}

void AnalysisState::changeFftSize(std::int32_t bits, WindowFunction window) {
  KESTREL_EXPECTS(isSupportedFftBits(bits));
  // Built first: if this throws, the old engine and its table are still consistent.
  auto engine = std::make_unique<fft>(bits);
  fftEngine_ = std::move(engine);
  buildWindowTable(window);
}

void AnalysisState::buildWindowTable(WindowFunction window) {
  fillWindowTable(window,
                  std::span(windowTable_).first(static_cast<std::size_t>(fftEngine_->size())));
  resetAverage();
}

}  // namespace kestrel
