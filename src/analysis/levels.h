// SPDX-License-Identifier: GPL-3.0-or-later
// Display levels: transform output to per-bin integer levels on the chosen amplitude scale,
// with A-weighting and the long-time RMS average.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "analysis/complex_int.h"
#include "analysis/fft.h"
#include "analysis/fft_sizes.h"
#include "analysis/settings.h"

namespace kestrel {

// The long-time power average. avgCount is also the self-test's block clock.
struct LongTimeAverage {
  std::array<std::int64_t, kMaxBins>
      avgAccum{};              // per bin: sum of power / 256 over averaged blocks
  std::int32_t avgCount = -5;  // blocks since reset; averaged while >= 1

  // All accumulators to 0, avgCount to -5: the next five blocks stay out of the average.
  void resetAverage();
};

// A-weighting amplitude gain for a frequency in Hz.
float aWeighting(float frequency);

// level(a): an amplitude to a display level on the scale ampScale, in extended precision as
// the scale is defined. The reference for amplitudeToLevelFast.
std::int32_t amplitudeToLevel(float amplitude, std::int32_t ampScale);

// sqrt(power) / fftSize rounded to float: the root in extended precision and only the quotient
// rounded, as the amplitude is defined. The reference for amplitudeOfPowerFast.
float amplitudeOfPower(double power, std::int32_t fftSize);

// What the fast level mapping needs of a scale, worked out once per block.
struct LevelScale {
  explicit LevelScale(std::int32_t ampScale);
  std::int32_t ampScale;
  double logFactor;  // 20 * 16384 / (ln 10 * ampScale), for the logarithmic scales
};

// The same values as amplitudeOfPower and amplitudeToLevel, bit for bit, computed in double
// precision where that is proven to give the same result and in extended precision where it
// cannot be (levels.cpp holds the proofs).
float amplitudeOfPowerFast(double power, std::int32_t fftSize);
std::int32_t amplitudeToLevelFast(float amplitude, const LevelScale& scale);

// The ways amplitudeBitsToLogLevels can go: the best the processor has, one bin at a time, or
// several at a time in SSE2, AVX2 or AVX-512. All give the same levels; tests run each one the
// processor supports.
enum class LevelKernel { Best, Plain, Sse2, Avx2, Avx512 };
bool levelKernelSupported(LevelKernel kernel);

// amplitudeToLevelFast on a logarithmic scale for many amplitudes at once, each given as the
// bits of a float and replaced by its level: what computeLevels does with a block's amplitudes.
void amplitudeBitsToLogLevels(std::span<std::int32_t> values, const LevelScale& scale,
                              LevelKernel kernel = LevelKernel::Best);

// Transforms fftInput with engine into fftOutput, raises average.avgCount, and writes
// binLevels and avgLevels for bins 0 .. engine.size()/2 - 1, on the amplitude scale, weighting
// and sample rate of settings. Both transform arrays hold engine.size() values, both level
// arrays engine.size() / 2 (at most kMaxBins). Allocates nothing.
//
// The accumulators never wrap: when adding this block's power / 256 would overflow any bin's
// accumulator, or avgCount is at its largest, the average restarts as resetAverage does and
// this block counts as the first of the five warm-up blocks: avgCount becomes -4, nothing is
// accumulated and every avgLevels entry is 0.
void computeLevels(const fft& engine, std::span<const ComplexInt> fftInput,
                   std::span<ComplexInt> fftOutput, const Settings& settings,
                   LongTimeAverage& average, std::span<std::int32_t> binLevels,
                   std::span<std::int32_t> avgLevels);

}  // namespace kestrel
