// SPDX-License-Identifier: GPL-3.0-or-later
// Every setting the menus, the channel buttons and the self-test box choose, held once as one
// value: the analysis reads it at every block, the displays whenever they draw.
#pragma once

#include <cstdint>

#include "analysis/fft_sizes.h"
#include "analysis/window.h"

namespace kestrel {

// The analysed signal; the values are the codes the program has always used.
enum class ChannelMode : std::int32_t { Left = 1, Right = 2, Sum = 3, Diff = 4 };

// Amplitude scale codes: 1..32 a linear gain, -2 square-root compressed, above 40 logarithmic
// with the value as the displayed range in dB.
inline constexpr std::int32_t kAmpSqrt = -2;
inline constexpr std::int32_t kAmp100dB = 100;
inline constexpr std::int32_t kAmp135dB = 135;
constexpr bool isLogScale(std::int32_t ampScale) {
  return ampScale > 40;
}

// Weighting codes: 0 none, 65 (the character code of 'A') A-weighting.
inline constexpr std::int32_t kWeightingNone = 0;
inline constexpr std::int32_t kWeightingA = 65;

// The frequency axis codes: 1 normal, 2 stretched x2, 3 stretched x3, -1 logarithmic.
inline constexpr std::int32_t kFreqLog = -1;

enum class Visualisation {
  Spectrograph,         // "Spectrograph"
  SpectrographAverage,  // "Spectrograph with average"
  SpectrogramH,         // "Spectrogram (H)": frequency up, time leftwards
  SpectrogramV,         // "Spectrogram (V)": frequency rightwards, time upwards
  StereoVector,         // "Stereo vector analyser "
};

constexpr bool isSpectrograph(Visualisation v) {
  return v == Visualisation::Spectrograph || v == Visualisation::SpectrographAverage;
}
constexpr bool isSpectrogram(Visualisation v) {
  return v == Visualisation::SpectrogramH || v == Visualisation::SpectrogramV;
}

struct Settings {
  std::int32_t ampScale = 2;
  std::int32_t weighting = kWeightingNone;
  std::int32_t freqScale = 1;
  Visualisation visualisation = Visualisation::Spectrograph;
  std::int32_t sampleRate = kDefaultSampleRate;  // Hz; the next Start opens the device at it
  ChannelMode channelMode = ChannelMode::Sum;
  std::int32_t fftBits = kDefaultFftBits;  // 10, 11 or 12
  WindowFunction window = WindowFunction::Hanning;
  bool selfTest = false;  // the 1-2 kHz sweep replaces the input, read at every block

  constexpr FftSizes sizes() const { return deriveBlockSizes(fftBits); }
  constexpr std::int32_t fftSize() const { return sizes().fftSize; }
  constexpr std::int32_t blockFrames() const { return sizes().blockFrames; }

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace kestrel
