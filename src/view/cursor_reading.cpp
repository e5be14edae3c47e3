// SPDX-License-Identifier: GPL-3.0-or-later
// The readouts' mapping from plot positions to frequencies, bins, notes and levels.
#include "view/cursor_reading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "analysis/levels.h"
#include "analysis/numeric.h"
#include "display/displays.h"

namespace kestrel {

double binWidthHz(const Settings& settings) {
  return static_cast<double>(settings.sampleRate) / settings.fftSize();
}

double binFrequency(std::int32_t bin, const Settings& settings) {
  return bin * binWidthHz(settings);
}

// On the logarithmic scale each column spans a factor of e^(1/128), so column 0 starts at 20 Hz
// and column 128 at about 54.4 Hz. On the linear scales freqScale is taken as columns per bin, so
// each column covers Δf/k.
FrequencyRange columnRange(std::int32_t column, const Settings& settings) {
  if (settings.freqScale == kFreqLog) {
    return {20.0 * std::exp(column / 128.0), 20.0 * std::exp((column + 1) / 128.0)};
  }
  const double perColumn = binWidthHz(settings) / settings.freqScale;
  return {column * perColumn, (column + 1) * perColumn};
}

std::int64_t displayPower(ComplexInt value, std::int32_t bin, const Settings& settings) {
  return enginePowerOf(value, bin, settings);
}

// The negated comparison also catches NaN as well as zero, so the logarithm below only ever sees a
// positive amplitude.
double powerDbfs(std::int64_t power, const Settings& settings) {
  const float amplitude = amplitudeOfPower(static_cast<double>(power), settings.fftSize());
  if (!(amplitude > 0)) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(amplitude) / kFullScaleAmplitude);
}

std::optional<std::int32_t> columnBin(std::int32_t column, const Settings& settings,
                                      std::span<const ComplexInt> spectrum) {
  const std::int32_t bins = settings.fftSize() / 2;
  if (column < 0) return std::nullopt;
  if (settings.freqScale != kFreqLog) {
    const std::int32_t k = settings.freqScale;
    // Integer division on a non-negative column: with k = 2, column 3 gives (6 + 2) / 4 = 2, so
    // 1.5 rounds up to bin 2.
    const std::int32_t bin = (2 * column + k) / (2 * k);  // round(c / k), halves up
    if (bin >= bins) return std::nullopt;
    return bin;
  }
  // Without a full spectrum every power is 0, and since the comparison below is strict, the first
  // bin drawn in the column wins.
  const bool havePowers = spectrum.size() >= static_cast<std::size_t>(bins);
  std::optional<std::int32_t> strongest;
  std::int64_t strongestPower = -1;
  for (std::int32_t bin = 0; bin < bins; ++bin) {
    const std::int32_t x = binToX(bin, settings);
    if (x < column) continue;
    // Stopping here relies on binToX never decreasing as the bin rises.
    if (x > column) break;  // x grows with the bin
    const std::int64_t power =
        havePowers ? displayPower(spectrum[static_cast<std::size_t>(bin)], bin, settings) : 0;
    if (power > strongestPower) {
      strongest = bin;
      strongestPower = power;
    }
  }
  if (strongest) return strongest;
  // No bin is drawn in this column, which happens where log columns are narrower than a bin. The
  // geometric middle of the range is rounded to the nearest bin: a column of 20 to 20.16 Hz has
  // its middle near 20.08 Hz.
  const FrequencyRange range = columnRange(column, settings);
  const double middle = std::sqrt(range.low * range.high);
  const double nearest = std::floor(middle / binWidthHz(settings) + 0.5);
  if (nearest >= bins) return std::nullopt;
  return static_cast<std::int32_t>(nearest);
}

// to_chars in fixed format does not depend on the locale. Infinities are spelled out before it is
// called, and any conversion error reads "?".
std::string fixed(double value, int decimals) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  std::string result(text.data(), end);
  // No "-0.0": a value that rounds to zero reads as zero.
  if (result.find_first_not_of("-0.") == std::string::npos && result.front() == '-')
    result.erase(0, 1);
  return result;
}

std::string dbfsText(double dbfs) {
  return fixed(dbfs, 1) + " dBFS";
}

std::string noteText(double frequency) {
  if (!(frequency > 0)) return {};
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  // This is a MIDI-style note number with A4 = 69. For example, 1000 Hz gives 69 + 14.21 = 83.21,
  // so the nearest is 83 at +21 cents, which is octave 83 / 12 − 1 = 5 and name index 11, "B5 +21
  // cents".
  const double semitones = 69.0 + 12.0 * std::log2(frequency / 440.0);
  const double nearest = std::floor(semitones + 0.5);
  const auto midi = static_cast<std::int64_t>(nearest);
  const auto cents = static_cast<std::int64_t>(std::floor((semitones - nearest) * 100.0 + 0.5));
  // Floor division for negative numbers below about 8.2 Hz: −1 gives (−12) / 12 − 1 = −2, and the
  // next line gives index 11, so the note reads B-2.
  const std::int64_t octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
  const std::int64_t name = ((midi % 12) + 12) % 12;
  std::string text = kNames[name] + std::to_string(octave) + " ";
  // Negative cents carry their own sign from to_string, and zero is written without a sign.
  text += cents > 0 ? "+" : "";
  text += std::to_string(cents) + " cents";
  return text;
}

std::optional<double> displayLevelDbfs(std::int32_t level, std::int32_t ampScale) {
  double amplitude = 0;
  // A level of 0 or below is the floor, which stands for anything quieter, so it has no single
  // dBFS value.
  if (isLogScale(ampScale)) {
    if (level <= 0) return std::nullopt;
    // level = 16384 + 20·log10(a / 16384)·16384 / ampScale
    return (level - 16384.0) * ampScale / 16384.0 +
           20.0 * std::log10(16384.0 / kFullScaleAmplitude);
  }
  // The square-root scale drew 128·√amplitude, so a level of 1280 gives back an amplitude of 100.
  // The other linear scales drew amplitude × ampScale.
  if (ampScale == kAmpSqrt) {
    amplitude = (level / 128.0) * (level / 128.0);
  } else {
    amplitude = static_cast<double>(level) / ampScale;
  }
  if (!(amplitude > 0)) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(amplitude / kFullScaleAmplitude);
}

namespace {

std::string frequencyText(double hz) {
  return fixed(hz, 1) + " Hz";
}

// Bin 0, at 0 Hz, gets no note line because noteText returns empty for it.
std::string withNote(std::string text, double frequency) {
  const std::string note = noteText(frequency);
  if (!note.empty()) text += "\n" + note;
  return text;
}

}  // namespace

std::string spectrographReading(std::int32_t column, const Settings& settings,
                                std::span<const ComplexInt> spectrum) {
  const std::optional<std::int32_t> bin = columnBin(column, settings, spectrum);
  if (!bin) return {};
  const FrequencyRange range = columnRange(column, settings);
  const double centre = binFrequency(*bin, settings);
  std::string text =
      frequencyText(centre) + " (" + fixed(range.low, 1) + "\u2013" + fixed(range.high, 1) + ")";
  text = withNote(std::move(text), centre);
  // Before the first block, or after a change of FFT size, there is no spectrum of the present
  // size, so the readout stops at the frequencies and note.
  if (spectrum.size() < static_cast<std::size_t>(settings.fftSize() / 2)) return text;
  const std::int64_t power = displayPower(spectrum[static_cast<std::size_t>(*bin)], *bin, settings);
  // Appended piece by piece: "\n" + a string draws a false -Wrestrict from GCC 12 at -O3.
  text += '\n';
  text += dbfsText(powerDbfs(power, settings));
  if (settings.ampScale >= 1 && settings.ampScale <= 32) {
    // The linear ruler's ticks are 1024 units apart and stand where the plot draws half their
    // value as an amplitude: a unit is half an amplitude step.
    const double amplitude = amplitudeOfPower(static_cast<double>(power), settings.fftSize());
    // For example, an amplitude of 4096 reads "8.00k".
    text += ", " + fixed(2.0 * amplitude / 1024.0, 2) + "k";
  }
  return text;
}

std::string spectrogramReading(std::int32_t bin, const std::optional<CellLevel>& cell,
                               const Settings& settings) {
  const double centre = binFrequency(bin, settings);
  std::string text = withNote(frequencyText(centre), centre);
  if (!cell) return text;
  const std::optional<double> dbfs = displayLevelDbfs(cell->level, cell->ampScale);
  text += '\n';
  if (dbfs) {
    text += dbfsText(*dbfs);
  } else {
    // The floor of a logarithmic scale is named by its ampScale, taken as the scale's range in dB.
    text += "below -";
    text += std::to_string(cell->ampScale);
    text += " dBFS";
  }
  text += '\n';
  text += fixed(cell->ageSeconds, 2);
  text += " s ago";
  return text;
}

}  // namespace kestrel
