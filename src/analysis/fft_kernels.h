// SPDX-License-Identifier: GPL-3.0-or-later
// The transform's vectorised kernels and the tables they read. The kernels live in translation
// units of their own, compiled for their instruction sets; this header is all they share with
// the rest of the program, so no inline code of ours is ever compiled for a wider set than the
// processor we run on.
#pragma once

#include <cstdint>

#include "analysis/complex_int.h"

namespace kestrel {

// What a kernel needs, laid out for the loops that read it.
struct FftTables {
  std::int32_t log2Size;  // 4 or more: the kernels assume at least four whole stages
  std::int32_t size;
  // i with its low log2Size bits reversed; the first pass only reads entries 0 .. size/4 - 1.
  const std::int32_t* bitReverse;
  // Stage s (half = 2^s) reads its twiddles j = 0 .. half - 1 as the (cos, sin) pairs at pair
  // index half + j, that is the table entries j * size / (2 half): contiguous for each stage.
  // Pair index 0 is unused; 64-byte aligned.
  const std::int32_t* stageTwiddles;
};

// out := transform of in, the same values to the bit as the portable loop.
void fftTransformAvx2(const FftTables& tables, const ComplexInt* in, ComplexInt* out);
void fftTransformAvx512(const FftTables& tables, const ComplexInt* in, ComplexInt* out);

}  // namespace kestrel
