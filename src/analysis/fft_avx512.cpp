// SPDX-License-Identifier: GPL-3.0-or-later
// The transform for processors with AVX-512F and AVX-512VBMI, eight butterflies per
// instruction. Compiled with those enabled and called only when the processor has them; see
// fft_kernels.h.
#include <immintrin.h>

// GCC 12's 512-bit shift intrinsics start from an undefined vector it then warns about.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "analysis/fft_avx2_stages.h"

namespace kestrel {

namespace {

// turn256 on eight lanes; the same exact arithmetic. The byte-gathering shift (vpmultishiftqb)
// picks bits 20..51 of u into the low half and of v into the high half in two instructions.
inline __m512i turn512(__m512i b, __m512i twiddle) {
  const __m512i bIm = _mm512_srli_epi64(b, 32);
  const __m512i sn = _mm512_srli_epi64(twiddle, 32);
  const __m512i u = _mm512_sub_epi64(_mm512_mul_epi32(twiddle, b), _mm512_mul_epi32(sn, bIm));
  const __m512i v = _mm512_add_epi64(_mm512_mul_epi32(sn, b), _mm512_mul_epi32(twiddle, bIm));
  const __m512i bits20to51 = _mm512_set1_epi64(0x2c241c142c241c14);
  return _mm512_mask_multishift_epi64_epi8(_mm512_multishift_epi64_epi8(bits20to51, u),
                                           0xf0f0f0f0f0f0f0f0, bits20to51, v);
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

// a := a + b, b := a - b: a butterfly whose twiddle is table entry 0, (2^20, 0), which leaves
// b as it is ((2^20 x) >> 20 = x exactly).
inline void sumAndDifference(__m512i& a, __m512i& b) {
  const __m512i top = a;
  a = _mm512_add_epi32(top, b);
  b = _mm512_sub_epi32(top, b);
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
  // Named registers rather than arrays, so that nothing goes through the stack.
  for (std::int32_t r = 0; r < eighth; r += 8) {
    // sP: output position P of the eight, read from eighth rev3(P).
    __m512i s0 = load512(in + r);
    __m512i s1 = load512(in + r + 4 * eighth);
    __m512i s2 = load512(in + r + 2 * eighth);
    __m512i s3 = load512(in + r + 6 * eighth);
    __m512i s4 = load512(in + r + eighth);
    __m512i s5 = load512(in + r + 5 * eighth);
    __m512i s6 = load512(in + r + 3 * eighth);
    __m512i s7 = load512(in + r + 7 * eighth);
    sumAndDifference(s0, s1);  // stage 0
    sumAndDifference(s2, s3);
    sumAndDifference(s4, s5);
    sumAndDifference(s6, s7);
    sumAndDifference(s0, s2);  // stage 1: j = 0, then j = 1
    sumAndDifference(s4, s6);
    butterfly512(s1, s3, w1);
    butterfly512(s5, s7, w1);
    sumAndDifference(s0, s4);  // stage 2: j = 0 .. 3
    butterfly512(s1, s5, w21);
    butterfly512(s2, s6, w22);
    butterfly512(s3, s7, w23);
    // Transpose: lane l of s0..s7 becomes row l, the eight outputs of r + l. Unpacking pairs
    // the even lanes (lo) and the odd lanes (hi) of two rows in 128-bit blocks.
    const __m512i u0 = _mm512_unpacklo_epi64(s0, s1);
    const __m512i u1 = _mm512_unpackhi_epi64(s0, s1);
    const __m512i u2 = _mm512_unpacklo_epi64(s2, s3);
    const __m512i u3 = _mm512_unpackhi_epi64(s2, s3);
    const __m512i u4 = _mm512_unpacklo_epi64(s4, s5);
    const __m512i u5 = _mm512_unpackhi_epi64(s4, s5);
    const __m512i u6 = _mm512_unpacklo_epi64(s6, s7);
    const __m512i u7 = _mm512_unpackhi_epi64(s6, s7);
    // Blocks 0 and 2 (lanes 0 and 4, or 1 and 5), and blocks 1 and 3 (lanes 2 and 6, 3 and 7).
    const __m512i v0 = _mm512_shuffle_i64x2(u0, u2, 0x88);  // outputs 0-3 of lanes 0, 4
    const __m512i v1 = _mm512_shuffle_i64x2(u1, u3, 0x88);  // outputs 0-3 of lanes 1, 5
    const __m512i v2 = _mm512_shuffle_i64x2(u0, u2, 0xdd);  // outputs 0-3 of lanes 2, 6
    const __m512i v3 = _mm512_shuffle_i64x2(u1, u3, 0xdd);  // outputs 0-3 of lanes 3, 7
    const __m512i v4 = _mm512_shuffle_i64x2(u4, u6, 0x88);  // outputs 4-7 of lanes 0, 4
    const __m512i v5 = _mm512_shuffle_i64x2(u5, u7, 0x88);
    const __m512i v6 = _mm512_shuffle_i64x2(u4, u6, 0xdd);
    const __m512i v7 = _mm512_shuffle_i64x2(u5, u7, 0xdd);
    store512(out + t.bitReverse[r], _mm512_shuffle_i64x2(v0, v4, 0x88));
    store512(out + t.bitReverse[r + 4], _mm512_shuffle_i64x2(v0, v4, 0xdd));
    store512(out + t.bitReverse[r + 1], _mm512_shuffle_i64x2(v1, v5, 0x88));
    store512(out + t.bitReverse[r + 5], _mm512_shuffle_i64x2(v1, v5, 0xdd));
    store512(out + t.bitReverse[r + 2], _mm512_shuffle_i64x2(v2, v6, 0x88));
    store512(out + t.bitReverse[r + 6], _mm512_shuffle_i64x2(v2, v6, 0xdd));
    store512(out + t.bitReverse[r + 3], _mm512_shuffle_i64x2(v3, v7, 0x88));
    store512(out + t.bitReverse[r + 7], _mm512_shuffle_i64x2(v3, v7, 0xdd));
  }
}

// Two stages in one pass: stage s (half h >= 8) and s + 1 over each run of 4h values, whose
// quarters q0..q3 are read once. Stage s pairs q0 with q1 and q2 with q3 by its twiddle j,
// stage s + 1 pairs q0 with q2 by its twiddle j and q1 with q3 by its twiddle h + j.
void stagePair512(const FftTables& t, ComplexInt* out, std::int32_t half) {
  const std::int32_t* first = t.stageTwiddles + 2 * half;
  const std::int32_t* second = t.stageTwiddles + 4 * half;
  for (std::int32_t j = 0; j < half; j += 8) {
    const __m512i w = load512(first + 2 * j);
    const __m512i w0 = load512(second + 2 * j);
    const __m512i w1 = load512(second + 2 * (half + j));
    for (std::int32_t base = j; base < t.size; base += 4 * half) {
      ComplexInt* q = out + base;
      __m512i q0 = load512(q);
      __m512i q1 = load512(q + half);
      __m512i q2 = load512(q + 2 * half);
      __m512i q3 = load512(q + 3 * half);
      butterfly512(q0, q1, w);
      butterfly512(q2, q3, w);
      butterfly512(q0, q2, w0);
      butterfly512(q1, q3, w1);
      store512(q, q0);
      store512(q + half, q1);
      store512(q + 2 * half, q2);
      store512(q + 3 * half, q3);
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
  std::int32_t stage = 3;
  for (; stage + 1 < tables.log2Size; stage += 2)
    stagePair512(tables, out, std::int32_t{1} << stage);
  if (stage < tables.log2Size) stage512(tables, out, std::int32_t{1} << stage);
}

}  // namespace kestrel
