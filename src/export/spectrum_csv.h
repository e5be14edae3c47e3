// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum CSV: what "Save spectrum", the reference files and kestrel-analyze
// --spectrum-summary write, and what "Load reference" reads back.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/settings.h"
#include "analysis/window.h"
#include "base/result.h"

namespace kestrel {

// The level columns, in the file's order.
enum class Trace : std::size_t { Current, Average, Hold, ReferenceA, ReferenceB };
inline constexpr std::size_t kTraceCount = 5;

// The "# key: value" lines: what the spectrum was taken with. The texts are the command-line
// names (window "hanning", channel "sum", weighting "a", scale "135db", ...).
struct SpectrumMetadata {
  std::string kestrel;  // the version that wrote the file
  std::string time;     // UTC, ISO 8601: 2026-12-13T01:47:33Z
  std::int32_t sampleRate = 0;
  std::int32_t fftSize = 0;  // the file has fftSize / 2 rows
  std::string window;
  std::string channel;
  std::string weighting;
  std::string scale;
  friend bool operator==(const SpectrumMetadata&, const SpectrumMetadata&) = default;
};

// One file: a frequency per bin and, per trace, a level in dBFS per bin or nothing.
struct SpectrumTable {
  SpectrumMetadata metadata;
  std::vector<double> frequencyHz;
  std::array<std::optional<std::vector<double>>, kTraceCount> traces;

  std::optional<std::vector<double>>& trace(Trace t) { return traces[static_cast<std::size_t>(t)]; }
  const std::optional<std::vector<double>>& trace(Trace t) const {
    return traces[static_cast<std::size_t>(t)];
  }
  friend bool operator==(const SpectrumTable&, const SpectrumTable&) = default;
};

// A loaded reference trace: the frequencies and the first filled level column, with the
// settings it was taken at.
struct ReferenceTrace {
  SpectrumMetadata metadata;
  std::vector<double> frequencyHz;
  std::vector<double> levelDbfs;
  friend bool operator==(const ReferenceTrace&, const ReferenceTrace&) = default;
};

// The metadata of a spectrum taken now (or at time) with settings: this program's version, the
// time in UTC, and the settings' names.
SpectrumMetadata spectrumMetadata(
    const Settings& settings,
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now());
// A window's name in the files ("hanning", "kaiser-bessel", "flat-top"), and the window a name
// stands for (none for a name this program does not write).
const char* windowName(WindowFunction window);
std::optional<WindowFunction> windowNamed(std::string_view name);
// "2026-12-13T01:47:33Z".
std::string utcTimestamp(std::chrono::system_clock::time_point time);
// The version every file names: the project's.
const char* kestrelVersion();

// The file's text: comment lines, the header row, one row per entry of frequencyHz. Numbers are
// written shortest-exact with '.' whatever the locale; a level that is not a number (-inf, NaN)
// is written as the engine's floor (kFloorDbfs). Every present trace must have as many values
// as frequencyHz, and no metadata text may hold a line break.
std::string writeSpectrumCsv(const SpectrumTable& table);

// The table of a file written by writeSpectrumCsv, exactly; anything else (another kind of
// file, a damaged or truncated one) is an error whose text names the line and what is wrong
// ("line 12: ...").
Result<SpectrumTable> readSpectrumCsv(std::string_view text);

// readSpectrumCsv, then the frequencies and the first filled level column (any of the five).
// A file with no level column filled is refused.
Result<ReferenceTrace> readReference(std::string_view text);

}  // namespace kestrel
