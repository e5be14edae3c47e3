// The transform for processors with AVX-512F, eight butterflies per instruction from the
// fourth stage on. Compiled with -mavx512f and called only when the processor has it; see
// fft_kernels.h.
#include <immintrin.h>

// GCC 12's 512-bit shift intrinsics start from an undefined vector it then warns about.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "analysis/fft_avx2_stages.h"

namespace kestrel {

namespace {

// turn256 on eight lanes; the same exact arithmetic.
inline __m512i turn512(__m512i b, __m512i twiddle) {
  const __m512i bIm = _mm512_srli_epi64(b, 32);
  const __m512i sn = _mm512_srli_epi64(twiddle, 32);
  const __m512i u = _mm512_sub_epi64(_mm512_mul_epi32(twiddle, b), _mm512_mul_epi32(sn, bIm));
  const __m512i v = _mm512_add_epi64(_mm512_mul_epi32(sn, b), _mm512_mul_epi32(twiddle, bIm));
  return _mm512_mask_blend_epi32(0xaaaa, _mm512_srli_epi64(u, 20), _mm512_slli_epi64(v, 12));
}

inline __m512i load512(const void* p) {
  return _mm512_loadu_si512(p);
}
inline void store512(void* p, __m512i v) {
  _mm512_storeu_si512(p, v);
}

void stage512(const FftTables& t, ComplexInt* out, std::int32_t half) {
  const std::int32_t* twiddles = t.stageTwiddles + 2 * half;
  for (std::int32_t j = 0; j < half; j += 8) {
    const __m512i w = load512(twiddles + 2 * j);
    for (std::int32_t base = j; base < t.size; base += 2 * half) {
      const __m512i a = load512(out + base);
      const __m512i wb = turn512(load512(out + base + half), w);
      store512(out + base, _mm512_add_epi32(a, wb));
      store512(out + base + half, _mm512_sub_epi32(a, wb));
    }
  }
}

// The twiddle of stage s's butterfly j, in every lane.
inline __m512i twiddle512(const FftTables& t, std::int32_t half, std::int32_t j) {
  const std::int32_t* pair = t.stageTwiddles + 2 * (half + j);
  return _mm512_set_epi32(pair[1], pair[0], pair[1], pair[0], pair[1], pair[0], pair[1], pair[0],
                          pair[1], pair[0], pair[1], pair[0], pair[1], pair[0], pair[1], pair[0]);
}

// a := a + turned b, b := a - turned b.
inline void butterfly512(__m512i& a, __m512i& b, __m512i twiddle) {
  const __m512i wb = turn512(b, twiddle);
  const __m512i top = a;
  a = _mm512_add_epi32(top, wb);
  b = _mm512_sub_epi32(top, wb);
}

// The permutation and the first three stages in one pass. The eight outputs 8k .. 8k + 7 are
// the inputs r + rev3(p) size/8 for r = bitReverse[8k] < size/8 (rev3 reverses the three bits
// of p); eight consecutive r are read from each eighth at once, run through the three stages
// in registers, transposed, and each r's eight outputs written as one whole cache line to
// 8k = bitReverse[r]. Every stage's butterfly j = 0 turns by table entry 0, (2^20, 0), which
// leaves a value as it is ((2^20 x) >> 20 = x exactly), so those are plain sums.
void firstPass512(const FftTables& t, const ComplexInt* in, ComplexInt* out) {
  const std::int32_t eighth = t.size / 8;
  const __m512i w1 = twiddle512(t, 2, 1);
  const __m512i w21 = twiddle512(t, 4, 1);
  const __m512i w22 = twiddle512(t, 4, 2);
  const __m512i w23 = twiddle512(t, 4, 3);
  for (std::int32_t r = 0; r < eighth; r += 8) {
    // s[p]: output position p of the eight, through the stages.
    __m512i s[8];
    for (std::int32_t p = 0; p < 8; ++p) {
      const std::int32_t rev3 = ((p & 1) << 2) | (p & 2) | ((p & 4) >> 2);
      s[p] = load512(in + r + rev3 * eighth);
    }
    for (std::int32_t p = 0; p < 8; p += 2) {  // stage 0
      const __m512i top = s[p];
      s[p] = _mm512_add_epi32(top, s[p + 1]);
      s[p + 1] = _mm512_sub_epi32(top, s[p + 1]);
    }
    for (std::int32_t p = 0; p < 8; p += 4) {  // stage 1: j = 0, then j = 1
      const __m512i top = s[p];
      s[p] = _mm512_add_epi32(top, s[p + 2]);
      s[p + 2] = _mm512_sub_epi32(top, s[p + 2]);
      butterfly512(s[p + 1], s[p + 3], w1);
    }
    {  // stage 2: j = 0 .. 3
      const __m512i top = s[0];
      s[0] = _mm512_add_epi32(top, s[4]);
      s[4] = _mm512_sub_epi32(top, s[4]);
      butterfly512(s[1], s[5], w21);
      butterfly512(s[2], s[6], w22);
      butterfly512(s[3], s[7], w23);
    }
    // Transpose: lane l of s[0..7] becomes row l, the eight outputs of r + l.
    __m512i u[8];
    for (std::int32_t p = 0; p < 8; p += 2) {
      u[p] = _mm512_unpacklo_epi64(s[p], s[p + 1]);      // lanes 0 2 4 6 of p, p + 1
      u[p + 1] = _mm512_unpackhi_epi64(s[p], s[p + 1]);  // lanes 1 3 5 7
    }
    __m512i v[8];
    for (std::int32_t q = 0; q < 2; ++q) {  // q: the even or the odd lanes
      // 128-bit blocks 0 and 2 (lanes 0 and 4, or 1 and 5), then 1 and 3 (2 and 6, 3 and 7).
      v[q] = _mm512_shuffle_i64x2(u[q], u[2 + q], 0x88);
      v[2 + q] = _mm512_shuffle_i64x2(u[q], u[2 + q], 0xdd);
      v[4 + q] = _mm512_shuffle_i64x2(u[4 + q], u[6 + q], 0x88);
      v[6 + q] = _mm512_shuffle_i64x2(u[4 + q], u[6 + q], 0xdd);
    }
    for (std::int32_t q = 0; q < 2; ++q) {
      // v[q]: outputs 0-3 of lanes q and 4 + q; v[4 + q]: outputs 4-7 of the same lanes.
      store512(out + t.bitReverse[r + q], _mm512_shuffle_i64x2(v[q], v[4 + q], 0x88));
      store512(out + t.bitReverse[r + 4 + q], _mm512_shuffle_i64x2(v[q], v[4 + q], 0xdd));
      store512(out + t.bitReverse[r + 2 + q], _mm512_shuffle_i64x2(v[2 + q], v[6 + q], 0x88));
      store512(out + t.bitReverse[r + 6 + q], _mm512_shuffle_i64x2(v[2 + q], v[6 + q], 0xdd));
    }
  }
}

}  // namespace

void fftTransformAvx512(const FftTables& tables, const ComplexInt* in, ComplexInt* out) {
  if (tables.log2Size < 6) {  // fewer than eight values in each eighth
    fftTransformAvx2(tables, in, out);
    return;
  }
  firstPass512(tables, in, out);
  for (std::int32_t stage = 3; stage < tables.log2Size; ++stage) {
    stage512(tables, out, std::int32_t{1} << stage);
  }
}

}  // namespace kestrel
