// SPDX-License-Identifier: GPL-3.0-or-later
// A natural logarithm of a positive float in double precision, from a 128-entry table and a
// short polynomial: several times cheaper than the library's log, with a proven error bound.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kestrel {

// The largest difference between fastLn(x) and ln(x) for any positive normal float x (see
// fast_log.cpp for the proof; a test checks the mantissa part against logl for every float
// mantissa, which is every input the polynomial can see).
inline constexpr double kFastLnErrorBound = 0x1p-40;

namespace fast_log_detail {

// For the top seven mantissa bits k: the reciprocal of the interval's centre, rounded to a
// multiple of 2^-24 and scaled by 2^-23 so that it multiplies the integer mantissa directly,
// and -ln of that (unscaled) reciprocal.
struct Entry {
  double scaledReciprocal;
  double minusLnReciprocal;
};
extern const std::array<Entry, 128> kTable;

inline constexpr double kLn2 = 0x1.62e42fefa39efp-1;  // ln 2 rounded to double

}  // namespace fast_log_detail

// ln(x) for a positive normal finite float x, within kFastLnErrorBound. Any other input gives a
// meaningless value: callers test for those first.
inline double fastLn(float x) {
  using namespace fast_log_detail;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const auto exponent = static_cast<std::int32_t>(bits >> 23) - 127;
  const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;  // m * 2^23, m in [1, 2)
  const Entry& entry = kTable[(bits >> 16) & 0x7fu];
  // m * reciprocal is exact (24 by 24 bits) and near 1, so r is exact and |r| < 2^-8 + 2^-22.
  const double r = static_cast<double>(mantissa) * entry.scaledReciprocal - 1.0;
  // ln(1 + r) to degree 4: the next term, r^5 / 5, is below 2^-42.
  const double series = r - r * r * (0.5 - r * (1.0 / 3.0 - r * 0.25));
  return (static_cast<double>(exponent) * kLn2 + entry.minusLnReciprocal) + series;
}

}  // namespace kestrel
