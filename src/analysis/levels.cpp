// Display levels: power per bin, optional A-weighting, the long-time RMS average and the
// mapping of amplitudes onto the chosen scale. Rounding steps are fixed to the bit.
#include "analysis/levels.h"

#include <bit>
#include <cmath>
#include <limits>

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
  const double below = level - kLevelMargin;
  const double above = level + kLevelMargin;
  if (above < 1.0) return 0;  // below 1 (negative included) every scale shows 0
  if (!(below >= 0.0 && above < 2147483647.0)) return -1;
  // Both are non-negative, so truncation is the floor.
  const auto floorBelow = static_cast<std::int32_t>(below);
  return floorBelow == static_cast<std::int32_t>(above) ? floorBelow : -1;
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
float amplitudeOfPowerFast(double power, std::int32_t fftSize) {
  const double root = std::sqrt(power);
  const std::uint64_t belowFloat = std::bit_cast<std::uint64_t>(root) & 0x1fffffffu;
  if (!(power >= 0.0) || belowFloat == 0x10000000u) return amplitudeOfPower(power, fftSize);
  return static_cast<float>(root) / static_cast<float>(fftSize);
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
//   below 2^-40. The double path takes ln(a / 16384) (glibc: within 1 unit of the last place,
//   |ln| < 25, so < 2^-47), times logFactor (itself within 2^-52 relatively, from an
//   extended quotient), then + 16384, each rounding by half a place of at most 2^17: all
//   together below 2^-33 = 1.2e-10 -- three orders of magnitude inside kLevelMargin / 2.
// - Square root: E = sqrt(a) * 128 < 2^19; the double root is correctly rounded (half a place,
//   2^-34 at most) as is the extended one, and * 128 is exact in both.
// The test runs both paths over every bin of many blocks and over values placed on and next to
// the boundaries, and compares them exactly.
std::int32_t amplitudeToLevelFast(float amplitude, const LevelScale& scale) {
  float a = amplitude;
  if (isLogScale(scale.ampScale)) {
    if (!(a >= 0.0001)) a = 0.0001f;
    const float relative = a * 6.103515625e-05f;  // / 16384, exact in float
    const double level = std::log(static_cast<double>(relative)) * scale.logFactor + 16384.0;
    const std::int32_t fast = guardedTruncation(level);
    return fast >= 0 ? fast : amplitudeToLevel(amplitude, scale.ampScale);
  }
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

  // A full block count restarts the average instead of wrapping; so does a full accumulator,
  // found at the bin that would overflow (below). Either way this block then counts as the
  // first warm-up block after a reset.
  if (average.avgCount == std::numeric_limits<std::int32_t>::max()) average.resetAverage();
  ++average.avgCount;
  const float silence = 0.0f;

  // One pass over the bins, with no per-bin array: an accumulator that would overflow is
  // astronomically rare, and then the average restarts here, the bins before it are shown as
  // the warm-up shows them (level of 0) and the rest are not accumulated.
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
      const std::int32_t warmUpLevel = amplitudeToLevelFast(silence, scale);
      for (std::size_t earlier = 0; earlier < bin; ++earlier) avgLevels[earlier] = warmUpLevel;
    }
    if (average.avgCount >= 1) {
      average.avgAccum[bin] += power / 256;
      // The mean power is rounded to double before its root.
      const double meanPower = static_cast<double>(static_cast<long double>(average.avgAccum[bin]) *
                                                   256.0L / average.avgCount);
      avg = amplitudeOfPowerFast(meanPower, fftSize);
    }
    const float cur = amplitudeOfPowerFast(static_cast<double>(power), fftSize);
    binLevels[bin] = amplitudeToLevelFast(cur, scale);
    avgLevels[bin] = amplitudeToLevelFast(avg, scale);
  }
}

}  // namespace kestrel
