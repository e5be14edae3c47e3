// SPDX-License-Identifier: GPL-3.0-or-later
// Display levels: power per bin, optional A-weighting, the long-time RMS average and the
// mapping of amplitudes onto the chosen scale. Rounding steps are fixed to the bit.
#include "analysis/levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "analysis/levels_fast.h"
#include "analysis/numeric.h"
#include "analysis/settings.h"
#include "base/contract.h"

namespace kestrel {

namespace {

// Squares of the A-weighting pole frequencies, squared in double (or float) as constants.
constexpr double kPole1077Sq = 107.7 * 107.7;
constexpr double kPole7379Sq = 737.9 * 737.9;
constexpr double kPole206Sq = 20.6 * 20.6;
constexpr float kPole12200Sq = 12200.0f * 12200.0f;
static_assert(kPole1077Sq == 11599.29);
static_assert(kPole7379Sq == 544496.4099999999);
static_assert(kPole206Sq == 424.36000000000007);
static_assert(kPole12200Sq == 148840000.0f);

// True when adding value to sum would leave the signed 64-bit range.
bool addOverflows(std::int64_t sum, std::int64_t value) {
  return value > 0 ? sum > std::numeric_limits<std::int64_t>::max() - value
                   : sum < std::numeric_limits<std::int64_t>::min() - value;
}

// Power of one bin: sum of the two squares, divided by 16 rounding down. Real transform output
// keeps the sum far below 2^63; the unsigned sum only keeps a pathological input defined.
std::int64_t binPower(const ComplexInt& bin) {
  const auto re = static_cast<std::int64_t>(bin.re);
  const auto im = static_cast<std::int64_t>(bin.im);
  const std::uint64_t sum =
      static_cast<std::uint64_t>(re * re) + static_cast<std::uint64_t>(im * im);
  return static_cast<std::int64_t>(sum) >> 4;
}

}  // namespace

float amplitudeOfPower(double power, std::int32_t fftSize) {
  const long double root = std::sqrt(static_cast<long double>(power));
  return static_cast<float>(root / fftSize);
}

void LongTimeAverage::resetAverage() {
  avgAccum.fill(0);
  avgCount = -5;
}

float aWeighting(float frequency) {
  // +2.0 dB, from the power function at run time in extended precision.
  static const long double plus2dB = std::pow(10.0L, 0.1L);
  const long double f = frequency;
  const long double numerator = plus2dB * 12200.0f * 12200.0f * f * f * f * f;
  const long double f2 = f * f;
  // The product of the two low-pole factors is rounded to double before its root.
  const double lowPoles = static_cast<double>((f2 + kPole1077Sq) * (f2 + kPole7379Sq));
  const long double r = std::sqrt(static_cast<long double>(lowPoles));
  const long double denominator = r * (f2 + kPole206Sq) * (f2 + kPole12200Sq);
  // The gain is handed on in single precision.
  return static_cast<float>(numerator / denominator);
}

std::int32_t amplitudeToLevel(float amplitude, std::int32_t ampScale) {
  float a = amplitude;
  if (isLogScale(ampScale)) {
    // Raising everything below 0.0001 (silence and NaN included) keeps the logarithm finite;
    // 0.0001 is about -164 dB, below both logarithmic floors.
    if (!(a >= 0.0001)) a = 0.0001f;
    const float relative = a * 6.103515625e-05f;  // / 16384, exact in float
    const double relativeD = relative;
    const long double level =
        std::log10(static_cast<long double>(relativeD)) * 20 * 16384 / ampScale + 16384;
    const std::int64_t truncated = truncToInt64(level);
    return truncated < 0 ? 0 : low32(truncated);
  }
  if (ampScale == kAmpSqrt) {
    if (!(a >= 0)) a = 0;
    const double aD = a;
    const long double root = std::sqrt(static_cast<long double>(aD));
    return low32(truncToInt64(root * 128));
  }
  return low32(truncToInt64(static_cast<long double>(ampScale) * a));
}

void computeLevels(const fft& engine, std::span<const ComplexInt> fftInput,
                   std::span<ComplexInt> fftOutput, const Settings& settings,
                   LongTimeAverage& average, std::span<std::int32_t> binLevels,
                   std::span<std::int32_t> avgLevels) {
  const std::int32_t fftSize = engine.size();
  const std::int32_t bins = fftSize / 2;
  KESTREL_EXPECTS(bins <= kMaxBins);
  KESTREL_EXPECTS(binLevels.size() >= static_cast<std::size_t>(bins) &&
                  avgLevels.size() >= static_cast<std::size_t>(bins));

  engine.transform(fftInput, fftOutput);
  const bool weighted = settings.weighting == kWeightingA;
  const LevelScale scale(settings.ampScale);
  const float inverseSize = inverseOf(fftSize);

  // A full block count restarts the average instead of wrapping; so does a full accumulator,
  // found at the bin that would overflow (below). Either way this block then counts as the
  // first warm-up block after a reset.
  if (average.avgCount == std::numeric_limits<std::int32_t>::max()) average.resetAverage();
  ++average.avgCount;
  // On the logarithmic scales the amplitudes wait in the level arrays (as float bits) for a
  // last pass over all bins; the other scales map each group at once.
  const bool parked = isLogScale(scale.ampScale);

  // The bins go in groups: first, bin by bin and in order, the integer power, the weighting
  // and the average's accumulator; then the roots and levels of the whole group, which the
  // kernels take two bins at a time. The group's few values live here, not per bin in the
  // block's storage. A mean power of 0 stands for "not averaged": its amplitude is 0, as the
  // warm-up's is.
  constexpr std::int32_t kGroup = 16;
  alignas(16) std::array<double, kGroup> powers{};
  alignas(16) std::array<double, kGroup> means{};
  alignas(16) std::array<float, kGroup> curs{};
  alignas(16) std::array<float, kGroup> avgs{};
  for (std::int32_t first = 0; first < bins; first += kGroup) {
    const std::int32_t inGroup = std::min(kGroup, bins - first);
    for (std::int32_t k = 0; k < inGroup; ++k) {
      const std::int32_t i = first + k;
      const auto bin = static_cast<std::size_t>(i);
      const auto slot = static_cast<std::size_t>(k);
      std::int64_t power = binPower(fftOutput[bin]);
      if (weighted) {
        const long double frequencyExt =
            static_cast<long double>(i) * settings.sampleRate / fftSize;
        const float frequency = static_cast<float>(frequencyExt);  // the gain takes a float
        const float g = aWeighting(frequency);
        // (P * g) * g in extended precision, then truncated back to an integer power.
        const long double weightedPower = (static_cast<long double>(power) * g) * g;
        power = truncToInt64(weightedPower);
      }
      powers[slot] = static_cast<double>(power);

      // An accumulator that would overflow is astronomically rare; then the average restarts
      // here, the bins before it are shown as the warm-up shows them (level of 0) and the rest
      // are not accumulated.
      if (average.avgCount >= 1 && addOverflows(average.avgAccum[bin], power / 256)) {
        average.resetAverage();
        average.avgCount = -4;
        const float silence = 0.0f;
        const std::int32_t warmUpLevel =
            parked ? std::bit_cast<std::int32_t>(silence) : amplitudeToLevelFast(silence, scale);
        std::fill(avgLevels.begin(), avgLevels.begin() + first, warmUpLevel);
        std::fill(means.begin(), means.begin() + k, 0.0);
      }
      means[slot] = 0.0;
      if (average.avgCount >= 1) {
        average.avgAccum[bin] += power / 256;
        // The mean power is rounded to double before its root.
        means[slot] = static_cast<double>(static_cast<long double>(average.avgAccum[bin]) * 256.0L /
                                          average.avgCount);
      }
    }

    const auto count = static_cast<std::size_t>(inGroup);
    amplitudesOfPowers(powers.data(), count, fftSize, inverseSize, curs.data());
    amplitudesOfPowers(means.data(), count, fftSize, inverseSize, avgs.data());
    std::int32_t* const binOut = binLevels.data() + first;
    std::int32_t* const avgOut = avgLevels.data() + first;
    if (parked) {
      for (std::size_t k = 0; k < count; ++k) {
        binOut[k] = std::bit_cast<std::int32_t>(curs[k]);
        avgOut[k] = std::bit_cast<std::int32_t>(avgs[k]);
      }
    } else {
      levelsOfAmplitudes(curs.data(), count, scale, binOut);
      levelsOfAmplitudes(avgs.data(), count, scale, avgOut);
    }
  }
  if (parked) {
    const auto count = static_cast<std::size_t>(bins);
    amplitudeBitsToLogLevels(binLevels.first(count), scale);
    amplitudeBitsToLogLevels(avgLevels.first(count), scale);
  }
}

}  // namespace kestrel
