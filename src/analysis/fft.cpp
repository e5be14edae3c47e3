// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-point transform: tables built once per length, then a plain radix-2 butterfly
// network whose integer rounding is part of the analyser's results.
#include "analysis/fft.h"

#include <cassert>
#include <cmath>
#include <new>

#include "analysis/fft_kernels.h"
#include "analysis/numeric.h"
#include "base/contract.h"

namespace kestrel {

namespace {
constexpr std::align_val_t kTableAlignment{64};
// The kernels work on whole vectors of the first pass and of the fourth stage.
constexpr std::int32_t kKernelMinLog2Size = 4;
}  // namespace

bool fftPathSupported(FftPath path) {
  switch (path) {
    case FftPath::Portable:
      return true;
#if KESTREL_FFT_X86_KERNELS
    case FftPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case FftPath::Avx512:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512vbmi");
#else
    case FftPath::Avx2:
    case FftPath::Avx512:
      return false;
#endif
  }
  return false;
}

FftPath fastestFftPath() {
  // Asked once: the processor does not change under us.
  static const FftPath fastest = [] {
    if (fftPathSupported(FftPath::Avx512)) return FftPath::Avx512;
    if (fftPathSupported(FftPath::Avx2)) return FftPath::Avx2;
    return FftPath::Portable;
  }();
  return fastest;
}

void fft::AlignedDelete::operator()(std::int32_t* p) const {
  ::operator delete[](p, kTableAlignment);
}

fft::fft(std::int32_t log2Size)
    : log2Size_(log2Size),
      log2SizeLess1_(log2Size - 1),
      size_(std::int32_t{1} << log2Size),
      bitReverse_(std::make_unique<std::int32_t[]>(static_cast<std::size_t>(size_))),
      cosTable_(std::make_unique<std::int32_t[]>(static_cast<std::size_t>(size_))),
      sinTable_(std::make_unique<std::int32_t[]>(static_cast<std::size_t>(size_))),
      unity_(std::int32_t{1} << 20),
      shift_(20),
      stageTwiddles_(static_cast<std::int32_t*>(::operator new[](
          2 * static_cast<std::size_t>(size_) * sizeof(std::int32_t), kTableAlignment))),
      path_(log2Size >= kKernelMinLog2Size ? fastestFftPath() : FftPath::Portable) {
  assert(log2Size >= 1 && log2Size <= 30);

  for (std::int32_t i = 0; i < size_; ++i) {
    std::int32_t reversed = 0;
    std::int32_t rest = i;
    for (std::int32_t bit = 0; bit < log2Size_; ++bit) {
      reversed = 2 * reversed + (rest & 1);
      rest >>= 1;
    }
    bitReverse_[i] = reversed;
  }

  // The step is rounded to float on purpose: it comes out a little above 2*pi/size, which is
  // why the quarter-point entries hold 1048575 rather than 1048576.
  const float step = static_cast<float>(6.283185307179586 / size_);
  for (std::int32_t i = 0; i < size_; ++i) {
    const double angle = i * static_cast<double>(step);  // exact: i < 2^24, step has 24 bits
    cosTable_[i] = low32(truncToInt64(std::cos(angle) * unity_));
    sinTable_[i] = low32(truncToInt64(std::sin(angle) * unity_));
  }

  // Stage s's twiddle j is table entry j * groups; the kernels read it at pair half + j.
  stageTwiddles_[0] = stageTwiddles_[1] = 0;
  for (std::int32_t stage = 0; stage < log2Size_; ++stage) {
    const std::int32_t half = std::int32_t{1} << stage;
    const std::int32_t groups = std::int32_t{1} << (log2SizeLess1_ - stage);
    for (std::int32_t j = 0; j < half; ++j) {
      stageTwiddles_[2 * (half + j)] = cosTable_[j * groups];
      stageTwiddles_[2 * (half + j) + 1] = sinTable_[j * groups];
    }
  }
  // The kernels' first pass takes entry 0 for the identity it is.
  assert(cosTable_[0] == unity_ && sinTable_[0] == 0);
}

namespace {

// One butterfly: b is turned by the twiddle (c, sn), then a := a + wb and b := a - wb.
inline void butterfly(ComplexInt& a, ComplexInt& b, std::int64_t c, std::int64_t sn,
                      std::int32_t shift) {
  // Products of a 2^20-scaled twiddle and a 32-bit value stay below 2^52, so the 64-bit sums
  // are exact; >> on a negative value rounds toward minus infinity.
  const std::int32_t u = low32((c * b.re - sn * b.im) >> shift);
  const std::int32_t v = low32((sn * b.re + c * b.im) >> shift);
  const ComplexInt top = a;
  a = {wrapAdd32(top.re, u), wrapAdd32(top.im, v)};
  b = {wrapSub32(top.re, u), wrapSub32(top.im, v)};
}

}  // namespace

void fft::transform(std::span<const ComplexInt> input, std::span<ComplexInt> output) const {
  transform(path_, input, output);
}

void fft::transform(FftPath path, std::span<const ComplexInt> input,
                    std::span<ComplexInt> output) const {
  const auto n = static_cast<std::size_t>(size_);
  KESTREL_EXPECTS(input.size() >= n && output.size() >= n);
  KESTREL_EXPECTS(input.data() + n <= output.data() || output.data() + n <= input.data());
  KESTREL_EXPECTS(fftPathSupported(path));
  if (log2Size_ < kKernelMinLog2Size) path = FftPath::Portable;
#if KESTREL_FFT_X86_KERNELS
  const FftTables tables{log2Size_, size_, bitReverse_.get(), stageTwiddles_.get()};
  switch (path) {
    case FftPath::Avx512:
      fftTransformAvx512(tables, input.data(), output.data());
      return;
    case FftPath::Avx2:
      fftTransformAvx2(tables, input.data(), output.data());
      return;
    case FftPath::Portable:
      break;
  }
#endif
  transformPortable(input.data(), output.data());
}

void fft::transformPortable(const ComplexInt* in, ComplexInt* out) const {
  for (std::int32_t i = 0; i < size_; ++i) out[i] = in[bitReverse_[i]];

  // The butterflies of one stage touch disjoint pairs, so their order does not change the
  // result; the longer of the two loops goes inside.
  for (std::int32_t stage = 0; stage < log2Size_; ++stage) {
    const std::int32_t half = std::int32_t{1} << stage;
    const std::int32_t groups = std::int32_t{1} << (log2SizeLess1_ - stage);
    if (groups >= half) {
      for (std::int32_t j = 0; j < half; ++j) {
        const std::int64_t c = cosTable_[j * groups];
        const std::int64_t sn = sinTable_[j * groups];
        for (std::int32_t k = 0; k < groups; ++k) {
          const std::int32_t a = 2 * k * half + j;
          butterfly(out[a], out[a + half], c, sn, shift_);
        }
      }
    } else {
      for (std::int32_t k = 0; k < groups; ++k) {
        ComplexInt* group = out + 2 * k * half;
        for (std::int32_t j = 0; j < half; ++j) {
          butterfly(group[j], group[j + half], cosTable_[j * groups], sinTable_[j * groups],
                    shift_);
        }
      }
    }
  }
}

}  // namespace kestrel
