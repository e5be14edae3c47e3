// Display levels: power per bin, optional A-weighting, the long-time RMS average and the
// mapping of amplitudes onto the chosen scale. Rounding steps are fixed to the bit.
#include "analysis/levels.h"

#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/fast_log.h"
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

// Half the distance a fast result must keep from the next integer for its truncation to be the
// extended-precision one's; see amplitudeToLevelFast.
constexpr double kLevelMargin = 1e-7;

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

float amplitudeOfPower(double power, std::int32_t fftSize) {
  const long double root = std::sqrt(static_cast<long double>(power));
  return static_cast<float>(root / fftSize);
}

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

// 1 / fftSize, exact for every transform length.
float inverseOf(std::int32_t fftSize) {
  KESTREL_EXPECTS(fftSize > 0 && (fftSize & (fftSize - 1)) == 0 && fftSize <= (1 << 24));
  return 1.0f / static_cast<float>(fftSize);
}
}  // namespace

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
//   that close to an integer (about one level in ten million) takes the extended path.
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

// amplitudeBitsToLogLevels: the logarithmic levels of amplitudes held as float bits, in place, with
// exactly logLevelFast's operations in the same order: two bins at a time in SSE2 (which every
// x86-64 processor has), one at a time elsewhere. Any bin the guard refuses takes the exact path.
#if defined(__SSE2__)
void logLevelsInPlace(std::span<std::int32_t> values, const LevelScale& scale) {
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
#else
void logLevelsInPlace(std::span<std::int32_t> values, const LevelScale& scale) {
  for (std::int32_t& value : values) value = logLevelFast(std::bit_cast<float>(value), scale);
}
#endif
}  // namespace

std::int32_t amplitudeToLevelFast(float amplitude, const LevelScale& scale) {
  return levelFast(amplitude, scale);
}

void amplitudeBitsToLogLevels(std::span<std::int32_t> values, const LevelScale& scale) {
  KESTREL_EXPECTS(isLogScale(scale.ampScale));
  logLevelsInPlace(values, scale);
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
  const float silence = 0.0f;
  // On the logarithmic scales the amplitudes wait in the level arrays (as float bits) for a
  // second pass; the other scales map each bin at once.
  const bool secondPass = isLogScale(scale.ampScale);
  auto levelOrAmplitude = [&](float amplitude) {
    return secondPass ? std::bit_cast<std::int32_t>(amplitude) : levelFast(amplitude, scale);
  };

  // One pass over the bins, with no per-bin array of our own: an accumulator that would
  // overflow is astronomically rare, and then the average restarts here, the bins before it
  // are shown as the warm-up shows them (level of 0) and the rest are not accumulated.
  for (std::int32_t i = 0; i < bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    std::int64_t power = binPower(fftOutput[bin]);
    if (weighted) {
      const long double frequencyExt = static_cast<long double>(i) * settings.sampleRate / fftSize;
      const float frequency = static_cast<float>(frequencyExt);  // the gain takes a float
      const float g = aWeighting(frequency);
      // (P * g) * g in extended precision, then truncated back to an integer power.
      const long double weightedPower = (static_cast<long double>(power) * g) * g;
      power = truncToInt64(weightedPower);
    }

    float avg = 0.0f;
    if (average.avgCount >= 1 && addOverflows(average.avgAccum[bin], power / 256)) {
      average.resetAverage();
      average.avgCount = -4;
      const std::int32_t warmUpLevel = levelOrAmplitude(silence);
      for (std::size_t earlier = 0; earlier < bin; ++earlier) avgLevels[earlier] = warmUpLevel;
    }
    if (average.avgCount >= 1) {
      average.avgAccum[bin] += power / 256;
      // The mean power is rounded to double before its root.
      const double meanPower = static_cast<double>(static_cast<long double>(average.avgAccum[bin]) *
                                                   256.0L / average.avgCount);
      avg = amplitudeOfPowerScaled(meanPower, fftSize, inverseSize);
    }
    const float cur = amplitudeOfPowerScaled(static_cast<double>(power), fftSize, inverseSize);
    binLevels[bin] = levelOrAmplitude(cur);
    avgLevels[bin] = levelOrAmplitude(avg);
  }
  if (secondPass) {
    const auto count = static_cast<std::size_t>(bins);
    logLevelsInPlace(binLevels.first(count), scale);
    logLevelsInPlace(avgLevels.first(count), scale);
  }
}

}  // namespace kestrel
