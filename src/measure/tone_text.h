// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's figures as the Measurements window shows and copies them: one row per
// figure, plain numbers with a point (no locale, no grouping) and their units, dashes for none.
#pragma once

#include <array>
#include <string>

#include "measure/tone_results.h"

namespace kestrel::measure {

inline constexpr int kFigureRows = 8 + kHarmonicCount;

// The rows' captions, in order: "Frequency", "Level", "THD", "THD+N", "SNR", "SINAD", "SFDR",
// "ENOB", "H2" ... "H10".
const std::array<const char*, kFigureRows>& figureCaptions();

// What row shows for these results, e.g. "-69.52 dB (0.0334 %)"; kNoFigure when absent.
inline constexpr const char* kNoFigure = "\u2014";
std::string figureText(const ToneResults& results, int row);

// The whole table as text: one line per row, caption and value separated by a tab.
std::string figuresTable(const ToneResults& results);

}  // namespace kestrel::measure
