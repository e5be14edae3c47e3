// SPDX-License-Identifier: GPL-3.0-or-later
// What computeLevels uses of the fast level paths besides levels.h: the exact reciprocal of the
// transform length and the kernels that turn a group of bins' powers into amplitudes and levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/levels.h"

namespace kestrel {

// Half the distance a fast level must keep from the next integer for its truncation to be the
// extended-precision one's (levels_fast.cpp holds the proof).
inline constexpr double kLevelMargin = 1e-7;

// 1 / fftSize as a float, exact: fftSize is a power of two.
float inverseOf(std::int32_t fftSize);

// amplitudes[k] := amplitudeOfPowerFast(powers[k], fftSize) for k < count, two at a time where
// the processor allows; inverseSize is inverseOf(fftSize).
void amplitudesOfPowers(const double* powers, std::size_t count, std::int32_t fftSize,
                        float inverseSize, float* amplitudes);

// levels[k] := amplitudeToLevelFast(amplitudes[k], scale) for k < count, two at a time on the
// linear scales where the processor allows.
void levelsOfAmplitudes(const float* amplitudes, std::size_t count, const LevelScale& scale,
                        std::int32_t* levels);

// The logarithmic levels of data[0 .. n) (float bits in, levels out) for the largest n <= count
// that is a multiple of four, four at a time; returns n. Only on a processor with AVX2.
std::size_t logLevelsAvx2(std::int32_t* data, std::size_t count, const LevelScale& scale);
// The same eight at a time; only on a processor with AVX-512F (and AVX2).
std::size_t logLevelsAvx512(std::int32_t* data, std::size_t count, const LevelScale& scale);

}  // namespace kestrel
