// SPDX-License-Identifier: GPL-3.0-or-later
// The table of fastLn, worked out at compile time, and why fastLn keeps within its bound.
//
// For a positive normal float x = 2^e * m, m = M * 2^-23 in [1, 2), k the top seven bits of the
// fraction, c = 1 + (k + 1/2) / 128 the centre of m's interval and v = round(2^24 / c) * 2^-24
// (so |v - 1/c| <= 2^-25):
//   ln x = e ln 2 + ln(m v) - ln v = e ln 2 + T + ln(1 + r),  T = -ln v,  r = m v - 1.
// - m v = M * (v * 2^-23) multiplies two integers below 2^24 by a power of two: exact in double,
//   and near 1, so r is exact too. |m - c| <= 2^-8 and |m (v - 1/c)| <= 2^-24 give
//   |r| <= 2^-8 + 2^-24.
// - r - r^2/2 + r^3/3 - r^4/4 differs from ln(1 + r) by at most |r|^5 / 5 < 2^-42.3 (an
//   alternating series with falling terms); its own rounding is a few places of numbers below
//   2^-7: below 2^-58.
// - T, at most 0.7, is rounded to double from an extended-precision series: within 2^-53.
// - e ln 2 uses ln 2 rounded to double (off by at most 2^-54) times |e| <= 149, then rounds
//   itself (|e ln 2| < 104: half a place is 2^-47); the two additions round by at most 2^-47
//   each.
// Altogether below 2^-42.3 + 2^-53 + 2^-46.8 + 3 * 2^-47 < 2^-41, inside kFastLnErrorBound
// = 2^-40. The exponent part (e ln 2 and the outer addition) is the only one that depends on e;
// the rest, a function of M alone, is compared with logl for all 2^23 mantissas by the test.
#include "analysis/fast_log.h"

namespace kestrel::fast_log_detail {

namespace {

// ln y for y in [1/2, 1], in extended precision: 2 atanh(z) with z = (y - 1) / (y + 1),
// |z| <= 1/3, summed until the terms are far below the last place (3^-41 < 2^-65).
constexpr long double lnNearOne(long double y) {
  const long double z = (y - 1) / (y + 1);
  const long double z2 = z * z;
  long double power = z;
  long double sum = 0;
  for (int n = 1; n <= 41; n += 2) {
    sum += power / n;
    power *= z2;
  }
  return 2 * sum;
}

constexpr std::array<Entry, 128> makeTable() {
  std::array<Entry, 128> table{};
  for (int k = 0; k < 128; ++k) {
    const long double centre = 1.0L + (k + 0.5L) / 128;
    // round(2^24 / centre): the quotient is positive, so adding one half and truncating rounds.
    const auto scaled = static_cast<std::int64_t>(16777216.0L / centre + 0.5L);
    const long double reciprocal = static_cast<long double>(scaled) / 16777216.0L;  // exact
    table[static_cast<std::size_t>(k)] = {static_cast<double>(reciprocal / 8388608.0L),
                                          static_cast<double>(-lnNearOne(reciprocal))};
  }
  return table;
}

}  // namespace

// Constant-initialised: usable from any static initialiser.
constinit const std::array<Entry, 128> kTable = makeTable();

}  // namespace kestrel::fast_log_detail
