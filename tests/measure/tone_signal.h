// SPDX-License-Identifier: GPL-3.0-or-later
// Generated test signals for the tone analyser: tones, Gaussian noise and, for 16-bit input,
// TPDF dither, placed in the stereo frames so that the analysed channel carries the signal. The
// noise's power is measured from what was made, so a test knows the truth.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/settings.h"

namespace kestrel::measure::testing {

struct Component {
  double frequencyHz = 0.0;
  double amplitude = 0.0;  // full scale 1
};

enum class Input { Int16, Double };

struct MadeSignal {
  std::vector<std::int16_t> frames16;  // interleaved stereo, for Input::Int16
  std::vector<double> frames;          // interleaved stereo, for Input::Double
  // Mean square of the analysed channel less its tones: the added noise, and for 16-bit input
  // the dither and the rounding.
  double noiseMeanSquare = 0.0;
};

inline double dbToAmplitude(double db) {
  return std::pow(10.0, db / 20.0);
}

// frames of the tones plus noise of standard deviation noiseSigma (full scale 1). On Left or Right
// the other side carries a loud tone of its own that the analyser must ignore; on Sum both
// sides carry the signal, on Diff the right its negative, so the channel's mix is the signal.
inline MadeSignal makeSignal(std::int32_t rate, std::int64_t frames,
                             const std::vector<Component>& tones, double noiseSigma, Input input,
                             ChannelMode channel, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
  std::normal_distribution<double> gauss(0.0, noiseSigma > 0.0 ? noiseSigma : 1.0);
  std::uniform_real_distribution<double> lsb(-0.5, 0.5);
  std::vector<double> phases;
  for (std::size_t i = 0; i < tones.size(); ++i) phases.push_back(phase(random));
  const double otherHz = rate * 0.1234;

  MadeSignal made;
  const auto n = static_cast<std::size_t>(frames);
  if (input == Input::Int16) {
    made.frames16.resize(2 * n);
  } else {
    made.frames.resize(2 * n);
  }
  double noiseSum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double clean = 0.0;
    for (std::size_t c = 0; c < tones.size(); ++c) {
      clean += tones[c].amplitude *
               std::sin(2.0 * std::numbers::pi * tones[c].frequencyHz * t + phases[c]);
    }
    double sample = clean + (noiseSigma > 0.0 ? gauss(random) : 0.0);
    const double other = 0.7 * std::sin(2.0 * std::numbers::pi * otherHz * t);
    if (input == Input::Int16) {
      auto quantise = [&](double x) {
        const double dithered = std::round(x * 32768.0 + lsb(random) + lsb(random));
        return static_cast<std::int16_t>(std::clamp(dithered, -32767.0, 32767.0));
      };
      const std::int16_t q = quantise(sample);
      sample = q / 32768.0;
      std::int16_t right = q;
      if (channel == ChannelMode::Left) right = quantise(other);
      if (channel == ChannelMode::Diff) right = static_cast<std::int16_t>(-q);
      std::int16_t left = q;
      if (channel == ChannelMode::Right) left = quantise(other);
      made.frames16[2 * i] = left;
      made.frames16[2 * i + 1] = right;
    } else {
      double left = sample;
      double right = sample;
      if (channel == ChannelMode::Left) right = other;
      if (channel == ChannelMode::Right) left = other;
      if (channel == ChannelMode::Diff) right = -sample;
      made.frames[2 * i] = left;
      made.frames[2 * i + 1] = right;
    }
    noiseSum += (sample - clean) * (sample - clean);
  }
  made.noiseMeanSquare = noiseSum / static_cast<double>(n);
  return made;
}

}  // namespace kestrel::measure::testing
