// SPDX-License-Identifier: GPL-3.0-or-later
// The 256-bit building blocks of the vectorised transform, shared by the AVX2 and the AVX-512
// kernels. Include only from a translation unit compiled with AVX2 enabled; everything here has
// internal linkage.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "analysis/fft_kernels.h"

namespace kestrel {
namespace {

// Four butterflies' turned operands: for each 64-bit lane (re low, im high) of b and the
// twiddle lane (cos low, sin high), the complex
//   u = low32((c re - s im) >> 20),  v = low32((s re + c im) >> 20)
// with the products exact in 64 bits (vpmuldq multiplies the sign-extended low halves). Only
// the low 32 bits of each shifted value are kept, and those are bits 20..51 of the 64-bit sum
// whether the shift is arithmetic or logical, so the logical shifts give the same bits.
inline __m256i turn256(__m256i b, __m256i twiddle) {
  const __m256i bIm = _mm256_srli_epi64(b, 32);
  const __m256i sn = _mm256_srli_epi64(twiddle, 32);
  const __m256i u = _mm256_sub_epi64(_mm256_mul_epi32(twiddle, b), _mm256_mul_epi32(sn, bIm));
  const __m256i v = _mm256_add_epi64(_mm256_mul_epi32(sn, b), _mm256_mul_epi32(twiddle, bIm));
  // u's bits 20..51 to the low half, v's to the high half.
  return _mm256_blend_epi32(_mm256_srli_epi64(u, 20), _mm256_slli_epi64(v, 12), 0xaa);
}

inline __m256i load256(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
inline void store256(void* p, __m256i v) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// One stage with half >= 4 over the whole array, four butterflies at a time; 32-bit adds and
// subtracts wrap as the portable loop's do.
inline void stage256(const FftTables& t, ComplexInt* out, std::int32_t half) {
  const std::int32_t* twiddles = t.stageTwiddles + 2 * half;
  for (std::int32_t j = 0; j < half; j += 4) {
    const __m256i w = load256(twiddles + 2 * j);
    for (std::int32_t base = j; base < t.size; base += 2 * half) {
      const __m256i a = load256(out + base);
      const __m256i wb = turn256(load256(out + base + half), w);
      store256(out + base, _mm256_add_epi32(a, wb));
      store256(out + base + half, _mm256_sub_epi32(a, wb));
    }
  }
}

// The permutation and the first two stages in one pass. Output 4k + m comes from input
// r + m' size/4 with r = bitReverse[4k] < size/4 (m = 0, 1, 2, 3 read m' = 0, 2, 1, 3); four
// consecutive r are read from each quarter at once and their four outputs each are written to
// 4k = bitReverse[r] after a 4 x 4 transpose. The twiddle of stage 0 and of stage 1's first
// butterfly is table entry 0, (2^20, 0), which leaves a value as it is: (2^20 x) >> 20 = x
// exactly. Stage 1's second butterfly turns by table entry size/4.
inline void firstPass256(const FftTables& t, const ComplexInt* in, ComplexInt* out) {
  const std::int32_t quarter = t.size / 4;
  // Stage 1, j = 1: pair index 3.
  const std::int32_t c = t.stageTwiddles[6];
  const std::int32_t sn = t.stageTwiddles[7];
  const __m256i w = _mm256_set_epi32(sn, c, sn, c, sn, c, sn, c);
  for (std::int32_t r = 0; r < quarter; r += 4) {
    const __m256i x0 = load256(in + r);
    const __m256i x1 = load256(in + r + 2 * quarter);
    const __m256i x2 = load256(in + r + quarter);
    const __m256i x3 = load256(in + r + 3 * quarter);
    const __m256i y0 = _mm256_add_epi32(x0, x1);
    const __m256i y1 = _mm256_sub_epi32(x0, x1);
    const __m256i y2 = _mm256_add_epi32(x2, x3);
    const __m256i y3 = _mm256_sub_epi32(x2, x3);
    const __m256i wy3 = turn256(y3, w);
    const __m256i z0 = _mm256_add_epi32(y0, y2);
    const __m256i z2 = _mm256_sub_epi32(y0, y2);
    const __m256i z1 = _mm256_add_epi32(y1, wy3);
    const __m256i z3 = _mm256_sub_epi32(y1, wy3);
    // Lane l of z0..z3 are the four outputs of r + l.
    const __m256i t0 = _mm256_unpacklo_epi64(z0, z1);  // lanes 0 and 2: z0 z1
    const __m256i t1 = _mm256_unpackhi_epi64(z0, z1);  // lanes 1 and 3
    const __m256i t2 = _mm256_unpacklo_epi64(z2, z3);
    const __m256i t3 = _mm256_unpackhi_epi64(z2, z3);
    store256(out + t.bitReverse[r], _mm256_permute2x128_si256(t0, t2, 0x20));
    store256(out + t.bitReverse[r + 1], _mm256_permute2x128_si256(t1, t3, 0x20));
    store256(out + t.bitReverse[r + 2], _mm256_permute2x128_si256(t0, t2, 0x31));
    store256(out + t.bitReverse[r + 3], _mm256_permute2x128_si256(t1, t3, 0x31));
  }
}

}  // namespace
}  // namespace kestrel
