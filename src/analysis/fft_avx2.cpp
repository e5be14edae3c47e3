// SPDX-License-Identifier: GPL-3.0-or-later
// The transform for processors with AVX2, four butterflies per instruction. Compiled with
// -mavx2 and called only when the processor has it; see fft_kernels.h.
#include "analysis/fft_avx2_stages.h"

namespace kestrel {

void fftTransformAvx2(const FftTables& tables, const ComplexInt* in, ComplexInt* out) {
  firstPass256(tables, in, out);
  for (std::int32_t stage = 2; stage < tables.log2Size; ++stage) {
    stage256(tables, out, std::int32_t{1} << stage);
  }
}

}  // namespace kestrel
