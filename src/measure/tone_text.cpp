// SPDX-License-Identifier: GPL-3.0-or-later
// The figures' text: std::to_chars, so that no locale can turn the point into a comma.
#include "measure/tone_text.h"

#include <charconv>
#include <optional>

namespace kestrel::measure {
namespace {

// Formats into a 64-character buffer; a value whose fixed text would not fit there (1e70 with 2
// decimals needs 74 characters) gives the dash instead of a truncated number.
std::string fixed(double value, int decimals) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return kNoFigure;
  return std::string(text, end);
}

std::string withUnit(const std::optional<double>& value, int decimals, const char* unit) {
  // An absent figure shows the dash alone, with no unit after it.
  if (!value) return kNoFigure;
  return fixed(*value, decimals) + " " + unit;
}

// THD and THD+N: the ratio in dB and as a percentage of the fundamental's amplitude.
std::string ratio(const std::optional<double>& db, const std::optional<double>& percent) {
  // Both parts are needed; if either is absent, the whole row shows only the dash.
  if (!db || !percent) return kNoFigure;
  return fixed(*db, 2) + " dB (" + fixed(*percent, 4) + " %)";
}

}  // namespace

const std::array<const char*, kFigureRows>& figureCaptions() {
  static const std::array<const char*, kFigureRows> captions = {
      "Frequency", "Level", "THD", "THD+N", "SNR", "SINAD", "SFDR", "ENOB", "H2",
      "H3",        "H4",    "H5",  "H6",    "H7",  "H8",    "H9",   "H10"};
  return captions;
}

std::string figureText(const ToneResults& r, int row) {
  // Rows outside 0 to kFigureRows - 1 give the dash rather than indexing the harmonics.
  if (row < 0 || row >= kFigureRows) return kNoFigure;
  switch (row) {
    case 0:
      return withUnit(r.frequencyHz, 4, "Hz");
    case 1:
      return withUnit(r.levelDbfs, 3, "dBFS");
    case 2:
      return ratio(r.thdDb, r.thdPercent);
    case 3:
      return ratio(r.thdnDb, r.thdnPercent);
    case 4:
      return withUnit(r.snrDb, 2, "dB");
    case 5:
      return withUnit(r.sinadDb, 2, "dB");
    case 6:
      return withUnit(r.sfdrDbc, 2, "dBc");
    case 7:
      return withUnit(r.enob, 2, "bits");
    default:
      // Rows 8 and up are the harmonics in order: row 8 gives H2, and row 16 gives H10.
      return withUnit(r.harmonicDbc(row - 8 + kFirstHarmonic), 2, "dBc");
  }
}

std::string figuresTable(const ToneResults& results) {
  std::string table;
  // Every row becomes a line, so the table ends with a newline even after its last row.
  for (int row = 0; row < kFigureRows; ++row) {
    table += figureCaptions()[static_cast<std::size_t>(row)];
    table += '\t';
    table += figureText(results, row);
    table += '\n';
  }
  return table;
}

}  // namespace kestrel::measure
