// SPDX-License-Identifier: GPL-3.0-or-later
// The logarithmic levels eight bins at a time in AVX-512, for processors that have it: the same
// operations in the same order as logLevelFast (levels_fast.cpp), so the same results. Compiled
// with -ffp-contract=off: AVX-512 has fused multiply-adds, and no product and sum may be fused.
#include <immintrin.h>

#include <bit>
#include <limits>

#include "analysis/fast_log.h"
#include "analysis/levels.h"
#include "analysis/levels_fast.h"

namespace kestrel {

std::size_t logLevelsAvx512(std::int32_t* data, std::size_t count, const LevelScale& scale) {
  using fast_log_detail::kLn2;
  using fast_log_detail::kTable;
  static_assert(sizeof(fast_log_detail::Entry) == 2 * sizeof(double));
  const double* const table = &kTable[0].scaledReciprocal;
  const __m256 floor = _mm256_set1_ps(0.0001f);
  const __m256 toRelative = _mm256_set1_ps(6.103515625e-05f);
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d third = _mm512_set1_pd(1.0 / 3.0);
  const __m512d quarter = _mm512_set1_pd(0.25);
  const __m512d ln2 = _mm512_set1_pd(kLn2);
  const __m512d factor = _mm512_set1_pd(scale.logFactor);
  const __m512d offset = _mm512_set1_pd(16384.0);
  const __m512d lowest = _mm512_set1_pd(1.0 - kLevelMargin);
  const __m512d highest = _mm512_set1_pd(2147483647.0);
  const __m512d margin = _mm512_set1_pd(kLevelMargin);
  const __m512d farMargin = _mm512_set1_pd(1.0 - kLevelMargin);
  const __m256i exponentBias = _mm256_set1_epi32(127);
  const __m256i fractionBits = _mm256_set1_epi32(0x7fffff);
  const __m256i leadingOne = _mm256_set1_epi32(0x800000);
  const __m256i indexBits = _mm256_set1_epi32(0x7f);
  const __m256i zeroLevel = _mm256_setzero_si256();
  // Masked forms with every lane on and a defined source: GCC 12 warns about the plain forms'
  // undefined one.
  constexpr __mmask8 kAll = 0xff;
  const __m512d zeroes = _mm512_setzero_pd();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 amplitude = _mm256_loadu_ps(reinterpret_cast<const float*>(data + i));
    // max(a, 0.0001f): 0.0001f for NaN and anything below 0.0001, as in logLevelFast.
    const __m256 relative = _mm256_mul_ps(_mm256_max_ps(amplitude, floor), toRelative);
    const __m256i bits = _mm256_castps_si256(relative);
    const __m512d exponent =
        _mm512_maskz_cvtepi32_pd(kAll, _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), exponentBias));
    const __m512d mantissa = _mm512_maskz_cvtepi32_pd(
        kAll, _mm256_or_si256(_mm256_and_si256(bits, fractionBits), leadingOne));
    // Entry k is two doubles: the reciprocal at 2k, its -ln at 2k + 1.
    const __m256i entry =
        _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(bits, 16), indexBits), 1);
    const __m512d reciprocal = _mm512_mask_i32gather_pd(zeroes, kAll, entry, table, 8);
    const __m512d minusLn = _mm512_mask_i32gather_pd(zeroes, kAll, entry, table + 1, 8);
    const __m512d r = _mm512_sub_pd(_mm512_mul_pd(mantissa, reciprocal), one);
    const __m512d inner =
        _mm512_sub_pd(half, _mm512_mul_pd(r, _mm512_sub_pd(third, _mm512_mul_pd(r, quarter))));
    const __m512d series = _mm512_sub_pd(r, _mm512_mul_pd(_mm512_mul_pd(r, r), inner));
    const __m512d ln = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(exponent, ln2), minusLn), series);
    const __m512d level = _mm512_add_pd(_mm512_mul_pd(ln, factor), offset);
    // guardedTruncation lane by lane. Below 1 - margin the level is 0, which max(truncation, 0)
    // gives there (a level that low truncates to 0 or below, or to the minimum out of range).
    const __mmask8 zero = _mm512_cmp_pd_mask(level, lowest, _CMP_LT_OQ);
    const __m256i truncated = _mm512_maskz_cvttpd_epi32(kAll, level);
    const __m512d fraction = _mm512_sub_pd(level, _mm512_maskz_cvtepi32_pd(kAll, truncated));
    const __mmask8 clear = _mm512_cmp_pd_mask(level, highest, _CMP_LT_OQ) &
                           _mm512_cmp_pd_mask(fraction, margin, _CMP_GT_OQ) &
                           _mm512_cmp_pd_mask(fraction, farMargin, _CMP_LT_OQ);
    const int infinite = _mm256_movemask_ps(_mm256_cmp_ps(relative, infinity, _CMP_GE_OQ));
    if ((zero | clear) != 0xff || infinite != 0) [[unlikely]] {
      // The exact path for all eight: the same values the fast path gives where it may.
      for (std::size_t lane = 0; lane < 8; ++lane) {
        data[i + lane] = amplitudeToLevel(std::bit_cast<float>(data[i + lane]), scale.ampScale);
      }
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i),
                        _mm256_max_epi32(truncated, zeroLevel));
  }
  return i;
}

}  // namespace kestrel
