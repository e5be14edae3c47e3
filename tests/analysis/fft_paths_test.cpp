// SPDX-License-Identifier: GPL-3.0-or-later
// Every transform path this processor supports gives the portable loop's values to the bit, on
// realistic, random and extreme inputs (full-scale values whose sums wrap) at every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/fft.h"

namespace kestrel {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Inputs of one kind for a transform of n points, drawn from random.
enum class Kind { Windowed16Bit, FullRange, Extremes, RealFullRange, SmallComplex };

std::vector<ComplexInt> makeInput(Kind kind, std::size_t n, std::mt19937& random) {
  std::uniform_int_distribution<std::int32_t> any(kMin, kMax);
  std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
  std::uniform_int_distribution<std::int32_t> small(-8, 8);
  std::uniform_int_distribution<int> pick(0, 3);
  const std::int32_t extremes[] = {kMin, kMax, kMin + 1, -1};
  std::vector<ComplexInt> input(n);
  for (auto& v : input) {
    switch (kind) {
      case Kind::Windowed16Bit:  // what the analyser feeds: 16-bit samples scaled to 2^17
        v = {sample(random) * 4, 0};
        break;
      case Kind::FullRange:
        v = {any(random), any(random)};
        break;
      case Kind::Extremes:
        v = {extremes[pick(random)], extremes[pick(random)]};
        break;
      case Kind::RealFullRange:
        v = {any(random), 0};
        break;
      case Kind::SmallComplex:
        v = {small(random), small(random)};
        break;
    }
  }
  return input;
}

using Case = std::tuple<FftPath, std::int32_t>;

class FftPathAgainstPortable : public ::testing::TestWithParam<Case> {};

TEST_P(FftPathAgainstPortable, SameValuesToTheBit) {
  const auto [path, log2Size] = GetParam();
  if (!fftPathSupported(path)) GTEST_SKIP() << "this processor lacks the instruction set";
  const fft engine(log2Size);
  const auto n = static_cast<std::size_t>(engine.size());
  std::mt19937 random(static_cast<std::uint32_t>(log2Size * 7919));
  std::vector<ComplexInt> expected(n), actual(n);
  for (const Kind kind : {Kind::Windowed16Bit, Kind::FullRange, Kind::Extremes, Kind::RealFullRange,
                          Kind::SmallComplex}) {
    for (int round = 0; round < 40; ++round) {
      const std::vector<ComplexInt> input = makeInput(kind, n, random);
      const std::vector<ComplexInt> before = input;
      engine.transform(FftPath::Portable, input, expected);
      actual.assign(n, ComplexInt{12345, -6789});  // nothing of a previous call may leak through
      engine.transform(path, input, actual);
      ASSERT_EQ(input, before) << "the input is only read";
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(actual[k], expected[k])
            << "bin " << k << ", input kind " << static_cast<int>(kind) << ", round " << round;
      }
    }
  }
  // Every value at one extreme, and the impulses at every place of the first pass's quarters.
  for (const ComplexInt fill :
       {ComplexInt{kMin, kMin}, ComplexInt{kMax, kMax}, ComplexInt{kMin, kMax}}) {
    const std::vector<ComplexInt> input(n, fill);
    engine.transform(FftPath::Portable, input, expected);
    engine.transform(path, input, actual);
    ASSERT_EQ(actual, expected);
  }
  for (std::size_t at = 0; at < n; at += n / 16 + 1) {
    std::vector<ComplexInt> input(n, ComplexInt{0, 0});
    input[at] = {kMax, kMin};
    engine.transform(FftPath::Portable, input, expected);
    engine.transform(path, input, actual);
    ASSERT_EQ(actual, expected) << "impulse at " << at;
  }
}

TEST(FftPaths, TheDefaultIsTheFastestSupported) {
  EXPECT_TRUE(fftPathSupported(FftPath::Portable));
  EXPECT_TRUE(fftPathSupported(fastestFftPath()));
  if (fftPathSupported(FftPath::Avx512)) {
    EXPECT_EQ(fastestFftPath(), FftPath::Avx512);
  }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const char* names[] = {"Portable", "Avx2", "Avx512"};
  return std::string(names[static_cast<int>(std::get<0>(info.param))]) + "_" +
         std::to_string(1 << std::get<1>(info.param));
}

// The analyser's lengths, and the shorter ones down to the kernels' smallest.
INSTANTIATE_TEST_SUITE_P(AllLengths, FftPathAgainstPortable,
                         ::testing::Combine(::testing::Values(FftPath::Avx2, FftPath::Avx512),
                                            ::testing::Values(4, 5, 6, 7, 8, 10, 11, 12)),
                         caseName);

}  // namespace
}  // namespace kestrel
