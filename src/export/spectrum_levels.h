// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's per-bin amplitudes as dBFS, for files and readouts: a full-scale sine at a bin's
// centre reads 0, a bin with no power reads the engine's own floor.
#pragma once

#include <cstdint>

#include "analysis/complex_int.h"
#include "analysis/settings.h"

namespace kestrel {

// The amplitude (amplitudeOfPower) of a full-scale sine at a bin's centre under the Hanning
// window: the 0 dB of the logarithmic scales. The other windows read within a fraction of a dB
// of it (tests/export measure each on the real engine).
inline constexpr double kFullScaleAmplitude = 16384.0;
// The engine raises every amplitude below this to it before a logarithm.
inline constexpr float kFloorAmplitude = 0.0001f;
// 20 log10(kFloorAmplitude / kFullScaleAmplitude): about -164.3.
extern const double kFloorDbfs;

// 20 log10(amplitude / kFullScaleAmplitude), with anything below the floor (0, NaN) at the floor.
double dbfsOfAmplitude(float amplitude);
// The inverse, for drawing a stored level on the engine's amplitude scales.
float amplitudeOfDbfs(double dbfs);

// One bin of the engine's transform output as the engine powers it (the two squares / 16), with
// the A-weighting of settings applied as the display applies it; bin is its index. Exact, as the
// engine's integer (for comparing bins), and as a double (for levels).
std::int64_t enginePowerOf(const ComplexInt& value, std::int32_t bin, const Settings& settings);
double binPowerOf(const ComplexInt& value, std::int32_t bin, const Settings& settings);
// A power as above (or a mean of such powers) as dBFS at the FFT size fftSize.
double dbfsOfPower(double power, std::int32_t fftSize);

}  // namespace kestrel
