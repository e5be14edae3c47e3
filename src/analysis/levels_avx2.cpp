// SPDX-License-Identifier: GPL-3.0-or-later
// The logarithmic levels four bins at a time in AVX2, for processors that have it: the same
// operations in the same order as logLevelFast (levels_fast.cpp), so the same results. Compiled
// with -mavx2 and without FMA, so that no product and sum are ever fused.
#include <immintrin.h>

#include <bit>
#include <limits>

#include "analysis/fast_log.h"
#include "analysis/levels.h"
#include "analysis/levels_fast.h"

namespace kestrel {

std::size_t logLevelsAvx2(std::int32_t* data, std::size_t count, const LevelScale& scale) {
  using fast_log_detail::kLn2;
  using fast_log_detail::kTable;
  static_assert(sizeof(fast_log_detail::Entry) == 2 * sizeof(double));
  const double* const table = &kTable[0].scaledReciprocal;
  const __m128 floor = _mm_set1_ps(0.0001f);
  const __m128 toRelative = _mm_set1_ps(6.103515625e-05f);
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d third = _mm256_set1_pd(1.0 / 3.0);
  const __m256d quarter = _mm256_set1_pd(0.25);
  const __m256d ln2 = _mm256_set1_pd(kLn2);
  const __m256d factor = _mm256_set1_pd(scale.logFactor);
  const __m256d offset = _mm256_set1_pd(16384.0);
  const __m256d lowest = _mm256_set1_pd(1.0 - kLevelMargin);
  const __m256d highest = _mm256_set1_pd(2147483647.0);
  const __m256d margin = _mm256_set1_pd(kLevelMargin);
  const __m256d farMargin = _mm256_set1_pd(1.0 - kLevelMargin);
  const __m128i exponentBias = _mm_set1_epi32(127);
  const __m128i fractionBits = _mm_set1_epi32(0x7fffff);
  const __m128i leadingOne = _mm_set1_epi32(0x800000);
  const __m128i indexBits = _mm_set1_epi32(0x7f);
  const __m128i zeroLevel = _mm_setzero_si128();
  const __m256d zeroes = _mm256_setzero_pd();
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 amplitude = _mm_loadu_ps(reinterpret_cast<const float*>(data + i));
    // max(a, 0.0001f): 0.0001f for NaN and anything below 0.0001, as in logLevelFast.
    const __m128 relative = _mm_mul_ps(_mm_max_ps(amplitude, floor), toRelative);
    const __m128i bits = _mm_castps_si128(relative);
    const __m256d exponent =
        _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_srli_epi32(bits, 23), exponentBias));
    const __m256d mantissa =
        _mm256_cvtepi32_pd(_mm_or_si128(_mm_and_si128(bits, fractionBits), leadingOne));
    // Entry k is two doubles: the reciprocal at 2k, its -ln at 2k + 1.
    const __m128i entry = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(bits, 16), indexBits), 1);
    // The masked form with a defined source: GCC 12 warns about the plain one's undefined one.
    const __m256d reciprocal = _mm256_mask_i32gather_pd(zeroes, table, entry, all, 8);
    const __m256d minusLn = _mm256_mask_i32gather_pd(zeroes, table + 1, entry, all, 8);
    const __m256d r = _mm256_sub_pd(_mm256_mul_pd(mantissa, reciprocal), one);
    const __m256d inner =
        _mm256_sub_pd(half, _mm256_mul_pd(r, _mm256_sub_pd(third, _mm256_mul_pd(r, quarter))));
    const __m256d series = _mm256_sub_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r), inner));
    const __m256d ln = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(exponent, ln2), minusLn), series);
    const __m256d level = _mm256_add_pd(_mm256_mul_pd(ln, factor), offset);
    // guardedTruncation lane by lane. Below 1 - margin the level is 0, which max(truncation, 0)
    // gives there (a level that low truncates to 0 or below, or to the minimum out of range).
    const __m256d zero = _mm256_cmp_pd(level, lowest, _CMP_LT_OQ);
    const __m128i truncated = _mm256_cvttpd_epi32(level);
    const __m256d fraction = _mm256_sub_pd(level, _mm256_cvtepi32_pd(truncated));
    const __m256d clear =
        _mm256_and_pd(_mm256_cmp_pd(level, highest, _CMP_LT_OQ),
                      _mm256_and_pd(_mm256_cmp_pd(fraction, margin, _CMP_GT_OQ),
                                    _mm256_cmp_pd(fraction, farMargin, _CMP_LT_OQ)));
    const int decided = _mm256_movemask_pd(_mm256_or_pd(zero, clear));
    const int infinite = _mm_movemask_ps(_mm_cmpge_ps(relative, infinity));
    if (decided != 0xf || infinite != 0) [[unlikely]] {
      // The exact path for all four: the same values the fast path gives where it may.
      for (std::size_t lane = 0; lane < 4; ++lane) {
        data[i + lane] = amplitudeToLevel(std::bit_cast<float>(data[i + lane]), scale.ampScale);
      }
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_max_epi32(truncated, zeroLevel));
  }
  return i;
}

}  // namespace kestrel
