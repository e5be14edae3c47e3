// SPDX-License-Identifier: GPL-3.0-or-later
// dBFS of the engine's amplitudes and powers, on the engine's own steps.
#include "export/spectrum_levels.h"

#include <cmath>

#include "analysis/levels.h"
#include "analysis/numeric.h"

namespace kestrel {

const double kFloorDbfs =
    20.0 * std::log10(static_cast<double>(kFloorAmplitude) / kFullScaleAmplitude);

double dbfsOfAmplitude(float amplitude) {
  // The engine's own test: everything not at least 0.0001 (NaN too) is the floor.
  if (!(amplitude >= 0.0001)) return kFloorDbfs;
  return 20.0 * std::log10(static_cast<double>(amplitude) / kFullScaleAmplitude);
}

float amplitudeOfDbfs(double dbfs) {
  if (!(dbfs >= kFloorDbfs)) return kFloorAmplitude;
  return static_cast<float>(kFullScaleAmplitude * std::pow(10.0, dbfs / 20.0));
}

std::int64_t enginePowerOf(const ComplexInt& value, std::int32_t bin, const Settings& settings) {
  const auto re = static_cast<std::int64_t>(value.re);
  const auto im = static_cast<std::int64_t>(value.im);
  // As the engine: the unsigned sum keeps a pathological input defined.
  const std::uint64_t sum =
      static_cast<std::uint64_t>(re * re) + static_cast<std::uint64_t>(im * im);
  std::int64_t power = static_cast<std::int64_t>(sum) >> 4;
  if (settings.weighting == kWeightingA) {
    const std::int32_t fftSize = settings.fftSize();
    const long double frequencyExt = static_cast<long double>(bin) * settings.sampleRate / fftSize;
    const float g = aWeighting(static_cast<float>(frequencyExt));  // the gain takes a float
    power = truncToInt64((static_cast<long double>(power) * g) * g);
  }
  return power;
}

double binPowerOf(const ComplexInt& value, std::int32_t bin, const Settings& settings) {
  return static_cast<double>(enginePowerOf(value, bin, settings));
}

double dbfsOfPower(double power, std::int32_t fftSize) {
  return dbfsOfAmplitude(amplitudeOfPower(power, fftSize));
}

}  // namespace kestrel
