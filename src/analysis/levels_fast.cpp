// SPDX-License-Identifier: GPL-3.0-or-later
// The fast level paths: amplitudes and levels in double precision (and two bins at a time in
// SSE2) wherever that is proven to give the extended-precision result, the exact path elsewhere.
#include "analysis/levels_fast.h"

#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/fast_log.h"
#include "analysis/levels.h"
#include "analysis/numeric.h"
#include "analysis/settings.h"
#include "base/contract.h"

namespace kestrel {

namespace {
// The level of a double-precision result known to lie within kLevelMargin of the exact one, or
// -1 when an integer boundary lies that close and only the exact path can tell.
std::int32_t guardedTruncation(double level) {
  if (level < 1.0 - kLevelMargin) return 0;  // below 1 (negative included) every scale shows 0
  if (!(level < 2147483647.0)) return -1;    // NaN included
  // level >= 0 here, so truncation is the floor, and level - floor is exact (fewer bits).
  const auto floor = static_cast<std::int32_t>(level);
  const double fraction = level - floor;
  return fraction > kLevelMargin && fraction < 1.0 - kLevelMargin ? floor : -1;
}

}  // namespace

// Why the double root gives the same float, unless it is a float midpoint.
//
// Let x >= 0 be the double power and N = fftSize, a power of two. The reference rounds sqrt(x)
// to 64 bits (RN64), divides by N exactly and rounds to float (RN24); dividing by a power of
// two commutes with rounding (no underflow: a nonzero x is at least 2^-31 here), so it is
// RN24(RN64(sqrt x)) / N. Rounding twice differs from rounding once only when the first
// result is exactly a midpoint m between two floats (a 25-bit number) while sqrt x is not.
// - Extended: if sqrt x != m, then x != m^2; m^2 = M^2 2^2e with M < 2^25 is a multiple of
//   the last place of x (x ~ m^2 has 53 bits, m^2 only 50), so |x - m^2| >= ulp(x) >=
//   x 2^-53 and |sqrt x - m| = |x - m^2| / (sqrt x + m) >= sqrt x 2^-55, far more than
//   RN64's half place, sqrt x 2^-64. So RN64(sqrt x) is never such a midpoint, and the
//   reference is RN24(sqrt x), the correctly rounded float root.
// - Double: r = RN53(sqrt x) (sqrt is correctly rounded). Every midpoint m is a double, so no
//   m lies strictly between sqrt x and r (it would be a nearer double); if r is not itself a
//   midpoint, sqrt x and r lie on the same side of every midpoint and RN24(r) = RN24(sqrt x).
// So the fast result is exact whenever r is not a midpoint, which the low 29 bits of r show;
// a midpoint (or a negative power, possible only for pathological transform output) takes the
// extended path.
//
// The float quotient by N equals the product with 1 / N: N is a power of two, so 1 / N is a
// float and both operations round the same real number once.
namespace {
[[gnu::always_inline]] inline float amplitudeOfPowerScaled(double power, std::int32_t fftSize,
                                                           float inverseSize) {
  const double root = std::sqrt(power);
  const std::uint64_t belowFloat = std::bit_cast<std::uint64_t>(root) & 0x1fffffffu;
  if (!(power >= 0.0) || belowFloat == 0x10000000u) [[unlikely]] {
    return amplitudeOfPower(power, fftSize);
  }
  return static_cast<float>(root) * inverseSize;
}
}  // namespace

float inverseOf(std::int32_t fftSize) {
  KESTREL_EXPECTS(fftSize > 0 && (fftSize & (fftSize - 1)) == 0 && fftSize <= (1 << 24));
  return 1.0f / static_cast<float>(fftSize);
}

float amplitudeOfPowerFast(double power, std::int32_t fftSize) {
  return amplitudeOfPowerScaled(power, fftSize, inverseOf(fftSize));
}

LevelScale::LevelScale(std::int32_t scale)
    : ampScale(scale), logFactor(static_cast<double>(20.0L * 16384 / (std::log(10.0L) * scale))) {}

// Why the fast levels equal amplitudeToLevel's.
//
// Linear scales (1 .. 32): ampScale * a for a float a and |ampScale| < 2^29 has at most 53
// significant bits, so it is exact in double as in extended, and both truncate alike.
//
// Every other scale maps an exact value E to a level g(E) = max(0, trunc(E)), which changes
// only at the integers 1, 2, 3, ... So if both the extended result and the double result lie
// within kLevelMargin / 2 of E, and no integer lies within kLevelMargin of the double result,
// both lie strictly between the same two integers and truncate alike; otherwise the extended
// path decides (guardedTruncation).
// - Logarithmic: E = log10(a / 16384) * 20 * 16384 / ampScale + 16384, |E| < 2^17 (a is at
//   least 0.0001 and at most 2^23; ampScale > 40). The extended path's log10l is within a few
//   units of its 64-bit last place and its four steps each round by half a place: an error
//   below 2^-40. The double path takes fastLn(a / 16384), within kFastLnErrorBound = 2^-40 of
//   ln (fast_log.cpp proves it; a test checks it for every float mantissa), times logFactor
//   (at most 20 * 16384 / (ln 10 * 41) < 2^12, itself within 2^-52 relatively, from an
//   extended quotient; the product of |ln| < 25 with it rounds by half a place of 2^17), then
//   + 16384, rounding alike: 2^-40 * 2^12 + 25 * 2^12 * 2^-52 + 2 * 2^-36 < 2^-27 = 7.5e-9
//   together with the extended path's error -- still inside kLevelMargin / 2 = 5e-8. A result
//   that close to an integer (about two levels in ten million) takes the extended path.
// - Square root: E = sqrt(a) * 128 < 2^19; the double root is correctly rounded (half a place,
//   2^-34 at most) as is the extended one, and * 128 is exact in both.
// The test runs both paths over every bin of many blocks and over values placed on and next to
// the boundaries, and compares them exactly.
namespace {
// The logarithmic scales' level, as amplitudeToLevelFast gives it.
[[gnu::always_inline]] inline std::int32_t logLevelFast(float amplitude, const LevelScale& scale) {
  float a = amplitude;
  if (!(a >= 0.0001)) a = 0.0001f;
  const float relative = a * 6.103515625e-05f;  // / 16384, exact in float
  // relative is a positive normal float here, unless a was infinite (then the exact path).
  if (!(relative < std::numeric_limits<float>::infinity())) [[unlikely]] {
    return amplitudeToLevel(amplitude, scale.ampScale);
  }
  const double level = fastLn(relative) * scale.logFactor + 16384.0;
  const std::int32_t fast = guardedTruncation(level);
  if (fast < 0) [[unlikely]]
    return amplitudeToLevel(amplitude, scale.ampScale);
  return fast;
}

// The body of amplitudeToLevelFast, inlined into computeLevels' loop.
[[gnu::always_inline]] inline std::int32_t levelFast(float amplitude, const LevelScale& scale) {
  if (isLogScale(scale.ampScale)) return logLevelFast(amplitude, scale);
  float a = amplitude;
  if (scale.ampScale == kAmpSqrt) {
    if (!(a >= 0)) a = 0;
    const std::int32_t fast = guardedTruncation(std::sqrt(static_cast<double>(a)) * 128.0);
    return fast >= 0 ? fast : amplitudeToLevel(amplitude, scale.ampScale);
  }
  constexpr std::int32_t kExactGain = 1 << 29;
  if (scale.ampScale > -kExactGain && scale.ampScale < kExactGain && a == a) {
    const double level = static_cast<double>(scale.ampScale) * a;  // exact, see above
    if (level > -2147483648.0 && level < 2147483648.0) return static_cast<std::int32_t>(level);
  }
  return amplitudeToLevel(amplitude, scale.ampScale);
}

// amplitudeBitsToLogLevels: the logarithmic levels of amplitudes held as float bits, in place.
// Every kernel does exactly logLevelFast's operations in the same order, each rounded on its own
// (no fused multiply-add anywhere), so each computes the same double level bit for bit and the
// proof above holds for all of them; any bin the guard refuses takes the exact path. Here two
// bins at a time in SSE2 (which every x86-64 processor has); levels_avx2.cpp and
// levels_avx512.cpp take four and eight.
#if defined(__SSE2__)
void logLevelsSse2(std::span<std::int32_t> values, const LevelScale& scale) {
  using fast_log_detail::kLn2;
  using fast_log_detail::kTable;
  const __m128 floor = _mm_set1_ps(0.0001f);
  const __m128 toRelative = _mm_set1_ps(6.103515625e-05f);
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d third = _mm_set1_pd(1.0 / 3.0);
  const __m128d quarter = _mm_set1_pd(0.25);
  const __m128d ln2 = _mm_set1_pd(kLn2);
  const __m128d factor = _mm_set1_pd(scale.logFactor);
  const __m128d offset = _mm_set1_pd(16384.0);
  const __m128d lowest = _mm_set1_pd(1.0 - kLevelMargin);
  const __m128d highest = _mm_set1_pd(2147483647.0);
  const __m128d margin = _mm_set1_pd(kLevelMargin);
  const __m128d farMargin = _mm_set1_pd(1.0 - kLevelMargin);
  const __m128i exponentBias = _mm_set1_epi32(127);
  const __m128i fractionBits = _mm_set1_epi32(0x7fffff);
  const __m128i leadingOne = _mm_set1_epi32(0x800000);
  std::int32_t* data = values.data();
  std::size_t i = 0;
  for (; i + 2 <= values.size(); i += 2) {
    const std::int32_t amplitudeBits[2] = {data[i], data[i + 1]};
    const __m128 amplitude =
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i)));
    // max(a, 0.0001f) gives 0.0001f for NaN and for anything below 0.0001 (the double), as the
    // scalar test does: no float lies between 0.0001f and 0.0001.
    const __m128 relative = _mm_mul_ps(_mm_max_ps(amplitude, floor), toRelative);
    if ((_mm_movemask_ps(_mm_cmpge_ps(relative, infinity)) & 3) != 0) [[unlikely]] {
      for (std::size_t lane = 0; lane < 2; ++lane) {
        data[i + lane] = logLevelFast(std::bit_cast<float>(amplitudeBits[lane]), scale);
      }
      continue;
    }
    const __m128i bits = _mm_castps_si128(relative);
    const __m128d exponent = _mm_cvtepi32_pd(_mm_sub_epi32(_mm_srli_epi32(bits, 23), exponentBias));
    const __m128d mantissa =
        _mm_cvtepi32_pd(_mm_or_si128(_mm_and_si128(bits, fractionBits), leadingOne));
    const auto index0 = static_cast<std::size_t>((_mm_cvtsi128_si32(bits) >> 16) & 0x7f);
    const auto index1 =
        static_cast<std::size_t>((_mm_cvtsi128_si32(_mm_srli_epi64(bits, 32)) >> 16) & 0x7f);
    const __m128d reciprocal =
        _mm_set_pd(kTable[index1].scaledReciprocal, kTable[index0].scaledReciprocal);
    const __m128d minusLn =
        _mm_set_pd(kTable[index1].minusLnReciprocal, kTable[index0].minusLnReciprocal);
    const __m128d r = _mm_sub_pd(_mm_mul_pd(mantissa, reciprocal), one);
    const __m128d inner =
        _mm_sub_pd(half, _mm_mul_pd(r, _mm_sub_pd(third, _mm_mul_pd(r, quarter))));
    const __m128d series = _mm_sub_pd(r, _mm_mul_pd(_mm_mul_pd(r, r), inner));
    const __m128d ln = _mm_add_pd(_mm_add_pd(_mm_mul_pd(exponent, ln2), minusLn), series);
    const __m128d level = _mm_add_pd(_mm_mul_pd(ln, factor), offset);
    // The guard of guardedTruncation, lane by lane.
    const __m128d zero = _mm_cmplt_pd(level, lowest);
    const __m128i floorLevel = _mm_cvttpd_epi32(level);
    const __m128d fraction = _mm_sub_pd(level, _mm_cvtepi32_pd(floorLevel));
    const __m128d clear =
        _mm_and_pd(_mm_cmplt_pd(level, highest),
                   _mm_and_pd(_mm_cmpgt_pd(fraction, margin), _mm_cmplt_pd(fraction, farMargin)));
    const __m128i zero32 = _mm_shuffle_epi32(_mm_castpd_si128(zero), 0x08);  // lanes 0, 2 low
    _mm_storel_epi64(reinterpret_cast<__m128i*>(data + i), _mm_andnot_si128(zero32, floorLevel));
    const int decided = _mm_movemask_pd(_mm_or_pd(zero, clear));
    if (decided != 3) [[unlikely]] {
      for (std::size_t lane = 0; lane < 2; ++lane) {
        if ((decided >> lane & 1) == 0) {
          data[i + lane] =
              amplitudeToLevel(std::bit_cast<float>(amplitudeBits[lane]), scale.ampScale);
        }
      }
    }
  }
  for (; i < values.size(); ++i) data[i] = logLevelFast(std::bit_cast<float>(data[i]), scale);
}
#endif

void logLevelsPlain(std::span<std::int32_t> values, const LevelScale& scale) {
  for (std::int32_t& value : values) value = logLevelFast(std::bit_cast<float>(value), scale);
}
}  // namespace

std::int32_t amplitudeToLevelFast(float amplitude, const LevelScale& scale) {
  return levelFast(amplitude, scale);
}

bool levelKernelSupported(LevelKernel kernel) {
  switch (kernel) {
    case LevelKernel::Best:
    case LevelKernel::Plain:
      return true;
    case LevelKernel::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case LevelKernel::Avx2:
#if KESTREL_LEVELS_X86_KERNELS
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case LevelKernel::Avx512:
#if KESTREL_LEVELS_X86_KERNELS
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
#else
      return false;
#endif
  }
  return false;
}

void amplitudeBitsToLogLevels(std::span<std::int32_t> values, const LevelScale& scale,
                              LevelKernel kernel) {
  KESTREL_EXPECTS(isLogScale(scale.ampScale) && levelKernelSupported(kernel));
  if (kernel == LevelKernel::Best) {
    // Asked once: the processor does not change under us.
    static const LevelKernel best = [] {
      for (const LevelKernel fastest :
           {LevelKernel::Avx512, LevelKernel::Avx2, LevelKernel::Sse2}) {
        if (levelKernelSupported(fastest)) return fastest;
      }
      return LevelKernel::Plain;
    }();
    kernel = best;
  }
  switch (kernel) {
    case LevelKernel::Avx2: {
#if KESTREL_LEVELS_X86_KERNELS
      const std::size_t done = logLevelsAvx2(values.data(), values.size(), scale);
      logLevelsPlain(values.subspan(done), scale);
#endif
      return;
    }
    case LevelKernel::Avx512: {
#if KESTREL_LEVELS_X86_KERNELS
      const std::size_t done = logLevelsAvx512(values.data(), values.size(), scale);
      logLevelsPlain(values.subspan(done), scale);
#endif
      return;
    }
    case LevelKernel::Sse2:
#if defined(__SSE2__)
      logLevelsSse2(values, scale);
#endif
      return;
    case LevelKernel::Best:
    case LevelKernel::Plain:
      logLevelsPlain(values, scale);
      return;
  }
}

#if defined(__SSE2__)
// Two powers at a time: the same roots, the same midpoint and sign tests, the same rounding to
// float and product as amplitudeOfPowerScaled; a pair with any bin the test refuses goes bin by
// bin through it.
void amplitudesOfPowers(const double* powers, std::size_t count, std::int32_t fftSize,
                        float inverseSize, float* amplitudes) {
  const __m128d zero = _mm_setzero_pd();
  const __m128i belowFloat = _mm_set_epi32(0, 0x1fffffff, 0, 0x1fffffff);
  const __m128i midpoint = _mm_set_epi32(0, 0x10000000, 0, 0x10000000);
  const __m128 inverse = _mm_set1_ps(inverseSize);
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const __m128d power = _mm_loadu_pd(powers + k);
    const __m128d root = _mm_sqrt_pd(power);
    // Low words only: the high words compare 0 with 0.
    const __m128i atMidpoint =
        _mm_cmpeq_epi32(_mm_and_si128(_mm_castpd_si128(root), belowFloat), midpoint);
    const int refused = (_mm_movemask_ps(_mm_castsi128_ps(atMidpoint)) & 0x5) |
                        _mm_movemask_pd(_mm_cmpnge_pd(power, zero));
    if (refused != 0) [[unlikely]] {
      amplitudes[k] = amplitudeOfPowerScaled(powers[k], fftSize, inverseSize);
      amplitudes[k + 1] = amplitudeOfPowerScaled(powers[k + 1], fftSize, inverseSize);
      continue;
    }
    const __m128 amplitude = _mm_mul_ps(_mm_cvtpd_ps(root), inverse);
    _mm_storel_pi(reinterpret_cast<__m64*>(amplitudes + k), amplitude);
  }
  for (; k < count; ++k) amplitudes[k] = amplitudeOfPowerScaled(powers[k], fftSize, inverseSize);
}

// Linear scales two at a time: ampScale * a in double, exact (see above), truncated; a lane
// outside the 32-bit range or NaN goes through levelFast, as does every other scale.
void levelsOfAmplitudes(const float* amplitudes, std::size_t count, const LevelScale& scale,
                        std::int32_t* levels) {
  constexpr std::int32_t kExactGain = 1 << 29;
  const bool linear = !isLogScale(scale.ampScale) && scale.ampScale != kAmpSqrt &&
                      scale.ampScale > -kExactGain && scale.ampScale < kExactGain;
  std::size_t k = 0;
  if (linear) {
    const __m128d gain = _mm_set1_pd(static_cast<double>(scale.ampScale));
    const __m128d lowest = _mm_set1_pd(-2147483648.0);
    const __m128d highest = _mm_set1_pd(2147483648.0);
    for (; k + 2 <= count; k += 2) {
      const __m128 amplitude =
          _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(amplitudes + k)));
      const __m128d level = _mm_mul_pd(gain, _mm_cvtps_pd(amplitude));
      const __m128d inRange = _mm_and_pd(_mm_cmpgt_pd(level, lowest), _mm_cmplt_pd(level, highest));
      if (_mm_movemask_pd(inRange) != 3) [[unlikely]] {
        levels[k] = levelFast(amplitudes[k], scale);
        levels[k + 1] = levelFast(amplitudes[k + 1], scale);
        continue;
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(levels + k), _mm_cvttpd_epi32(level));
    }
  }
  for (; k < count; ++k) levels[k] = levelFast(amplitudes[k], scale);
}
#else
void amplitudesOfPowers(const double* powers, std::size_t count, std::int32_t fftSize,
                        float inverseSize, float* amplitudes) {
  for (std::size_t k = 0; k < count; ++k) {
    amplitudes[k] = amplitudeOfPowerScaled(powers[k], fftSize, inverseSize);
  }
}

void levelsOfAmplitudes(const float* amplitudes, std::size_t count, const LevelScale& scale,
                        std::int32_t* levels) {
  for (std::size_t k = 0; k < count; ++k) levels[k] = levelFast(amplitudes[k], scale);
}
#endif

}  // namespace kestrel
