// SPDX-License-Identifier: GPL-3.0-or-later
// What a column (or cell) of the plot stands for: its frequencies by the ruler's mapping, the bin
// it shows, the nearest note and the level as the display computes it, as the readouts' text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "analysis/complex_int.h"
#include "analysis/settings.h"
#include "export/spectrum_levels.h"  // kFullScaleAmplitude: 0 dBFS

namespace kestrel {

// Hz per bin at the settings' rate and FFT size.
double binWidthHz(const Settings& settings);
// A bin's centre frequency.
double binFrequency(std::int32_t bin, const Settings& settings);

// The frequencies a spectrograph column covers, [low, high), by the frequency ruler's mapping:
// [c·Δf/k, (c+1)·Δf/k) on the linear scales, [20·e^(c/128), 20·e^((c+1)/128)) on the
// logarithmic one.
struct FrequencyRange {
  double low = 0;
  double high = 0;
};
FrequencyRange columnRange(std::int32_t column, const Settings& settings);

// A bin's power as the display takes it from the transform output, A-weighted when the
// settings say so.
std::int64_t displayPower(ComplexInt value, std::int32_t bin, const Settings& settings);
// Its level in dBFS (amplitudeOfPower against kFullScaleAmplitude); -infinity for no power.
double powerDbfs(std::int64_t power, const Settings& settings);

// The bin a spectrograph column shows, or nullopt beyond the last bin: on the linear scales
// round(c/k), halves up; on the logarithmic one the strongest bin drawn in the column (by the
// spectrum's powers; with no spectrum, the lowest), or the nearest bin to the column's middle
// when none is. spectrum is the last block's transform output (fftSize values) or empty.
std::optional<std::int32_t> columnBin(std::int32_t column, const Settings& settings,
                                      std::span<const ComplexInt> spectrum);

// The nearest equal-tempered note (A4 = 440 Hz) and the offset from it: "B5 +5 cents". Empty
// for frequencies that have none (0 Hz).
std::string noteText(double frequency);

// A display level (what the spectrograms coloured a cell with) in dBFS on the scale it was
// computed on; nullopt for the logarithmic scales' floor, which stands for anything below it.
std::optional<double> displayLevelDbfs(std::int32_t level, std::int32_t ampScale);

// A number with a point and the given decimals, whatever the locale.
std::string fixed(double value, int decimals);
// "-12.3 dBFS", "-inf dBFS" for no power.
std::string dbfsText(double dbfs);

// The readout of a spectrograph column: "990.5 Hz (990.5–1012.1)", then the note, then the
// level (and on the linear amplitude scales the amplitude in the ruler's units), one per line.
// Empty beyond the last bin.
std::string spectrographReading(std::int32_t column, const Settings& settings,
                                std::span<const ComplexInt> spectrum);
// What a spectrogram cell was drawn from: the display level, on the amplitude scale of its
// block, and how long ago that block was shown.
struct CellLevel {
  std::int32_t level = 0;
  std::int32_t ampScale = 0;
  double ageSeconds = 0;
};
// The readout of a spectrogram cell: the bin's frequency and the note, then (when the cell
// holds a block) its level in dBFS and its age.
std::string spectrogramReading(std::int32_t bin, const std::optional<CellLevel>& cell,
                               const Settings& settings);

}  // namespace kestrel
