// SPDX-License-Identifier: GPL-3.0-or-later
// The fast level paths give exactly the extended-precision values: over every bin of many
// transformed blocks (noise, sweeps, silence, full scale) and over amplitudes and powers placed
// on and right next to the points where a level or a float amplitude changes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "analysis/fast_log.h"
#include "analysis/fft.h"
#include "analysis/levels.h"
#include "analysis/numeric.h"
#include "analysis/settings.h"

namespace kestrel {
namespace {

constexpr std::int32_t kAllScales[] = {1, 2, 4, 8, 16, 32, kAmpSqrt, kAmp100dB, kAmp135dB, 41, 60};

void expectSameLevels(float amplitude) {
  for (const std::int32_t ampScale : kAllScales) {
    ASSERT_EQ(amplitudeToLevelFast(amplitude, LevelScale(ampScale)),
              amplitudeToLevel(amplitude, ampScale))
        << "amplitude " << amplitude << " (bits " << std::bit_cast<std::uint32_t>(amplitude)
        << ") on scale " << ampScale;
  }
}

void expectSamePower(double power, std::int32_t fftSize) {
  const float fast = amplitudeOfPowerFast(power, fftSize);
  const float exact = amplitudeOfPower(power, fftSize);
  ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(exact))
      << "power " << power << " at " << fftSize;
  expectSameLevels(exact);
}

// fastLn against logl for every float mantissa: with the exponent 0 this is every value the table
// and polynomial can see, so the largest difference found is the bound itself, not a sample of
// it. The smallest and largest exponents the levels reach (a / 16384 for an amplitude between
// 0.0001 and 2^23) and the extremes of all normal floats add the exponent's part.
TEST(LevelsFast, FastLnWithinItsBoundForEveryMantissa) {
  for (const int exponent : {0, -28, 9, -126, 127}) {
    long double worst = 0;
    for (std::uint32_t fraction = 0; fraction < (1u << 23); ++fraction) {
      const auto bits = (static_cast<std::uint32_t>(exponent + 127) << 23) | fraction;
      const float x = std::bit_cast<float>(bits);
      const long double error = std::fabs(fastLn(x) - std::log(static_cast<long double>(x)));
      if (error > worst) worst = error;
    }
    EXPECT_LE(worst, kFastLnErrorBound) << "exponent " << exponent;
  }
}

// Transformed blocks as the analyser makes them: every bin's power, and the mean powers an
// average would form from them.
TEST(LevelsFast, EveryBinOfManyBlocks) {
  std::mt19937 random(2024);
  for (const std::int32_t bits : {10, 11, 12}) {
    const fft engine(bits);
    const auto n = static_cast<std::size_t>(engine.size());
    std::vector<ComplexInt> in(n), out(n);
    for (int block = 0; block < 60; ++block) {
      const int kind = block % 5;
      const double sweepStep = 0.0001 * (block + 1);
      std::normal_distribution<double> noise(0.0, 1.0 + 8000.0 * (block % 7) / 6.0);
      for (std::size_t j = 0; j < n; ++j) {
        double v = 0.0;
        switch (kind) {
          case 0:
            v = noise(random);
            break;  // noise
          case 1:
            v = 32767.0 * std::sin(sweepStep * static_cast<double>(j * j));
            break;
          case 2:
            v = 0.0;
            break;  // silence
          case 3:
            v = (j % 2 == 0) ? 32767.0 : -32768.0;
            break;  // full scale
          default:
            v = 32767.0 * std::cos(0.3 * static_cast<double>(j));
            break;
        }
        in[j] = {static_cast<std::int32_t>(v) * 4, 0};
      }
      engine.transform(in, out);
      for (std::size_t k = 0; k < n / 2; ++k) {
        const auto re = static_cast<std::int64_t>(out[k].re);
        const auto im = static_cast<std::int64_t>(out[k].im);
        const std::int64_t power = (re * re + im * im) >> 4;
        expectSamePower(static_cast<double>(power), engine.size());
        // A mean over a few blocks, as the average forms it.
        const long double mean = static_cast<long double>(power / 256) * 256.0L / (block % 9 + 1);
        expectSamePower(static_cast<double>(mean), engine.size());
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Amplitudes whose exact level is an integer, and the floats around them.
TEST(LevelsFast, AmplitudesAtLevelBoundaries) {
  for (const std::int32_t ampScale : kAllScales) {
    for (std::int32_t level = 0; level < 70000; level += (level < 200 ? 1 : 37)) {
      double a = 0.0;
      if (isLogScale(ampScale)) {
        a = 16384.0 * std::pow(10.0L, (level - 16384.0L) * ampScale / (20.0L * 16384));
      } else if (ampScale == kAmpSqrt) {
        a = (level / 128.0) * (level / 128.0);
      } else {
        a = static_cast<double>(level) / ampScale;
      }
      if (!(a < 1e30)) continue;
      float f = static_cast<float>(a);
      for (int step = 0; step < 3; ++step) f = std::nextafter(f, 0.0f);
      for (int step = 0; step < 7; ++step) {
        expectSameLevels(f);
        if (HasFatalFailure()) return;
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
      }
    }
  }
  for (const float special :
       {0.0f, -0.0f, 0.0001f, 9.99e-5f, 1e-30f, 16384.0f, 8388608.0f,
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
    expectSameLevels(special);
  }
}

// The batched logarithmic mapping computeLevels uses: amplitudes across the whole range the
// analyser produces (every 256th float from 2^-14 to 2^23), the floats around every level
// boundary, and the special values, in an odd count so the single-bin tail runs too; every kernel
// the processor supports.
TEST(LevelsFast, BatchedLogLevelsEqualTheExactOnes) {
  std::vector<float> amplitudes;
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(0x1p-14f);
       bits <= std::bit_cast<std::uint32_t>(0x1p23f); bits += 256) {
    amplitudes.push_back(std::bit_cast<float>(bits));
  }
  for (const std::int32_t ampScale : {kAmp100dB, kAmp135dB}) {
    for (std::int32_t level = 0; level < 70000; level += (level < 20000 ? 1 : 37)) {
      float f = static_cast<float>(
          16384.0 * std::pow(10.0L, (level - 16384.0L) * ampScale / (20.0L * 16384)));
      for (int step = 0; step < 2; ++step) f = std::nextafter(f, 0.0f);
      for (int step = 0; step < 5; ++step, f = std::nextafter(f, 1e30f)) amplitudes.push_back(f);
    }
  }
  for (const float special :
       {0.0f, -0.0f, 0.0001f, 9.99e-5f, 1.0000001e-4f, 1e-30f, 3e38f,
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
    amplitudes.push_back(special);
  }
  if (amplitudes.size() % 2 == 0) amplitudes.push_back(1.5f);

  for (const std::int32_t ampScale : {kAmp100dB, kAmp135dB, 41, 60}) {
    std::vector<std::int32_t> exact(amplitudes.size());
    for (std::size_t i = 0; i < exact.size(); ++i) {
      exact[i] = amplitudeToLevel(amplitudes[i], ampScale);
    }
    for (const LevelKernel kernel : {LevelKernel::Best, LevelKernel::Plain, LevelKernel::Sse2,
                                     LevelKernel::Avx2, LevelKernel::Avx512}) {
      if (!levelKernelSupported(kernel)) continue;
      std::vector<std::int32_t> values(amplitudes.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = std::bit_cast<std::int32_t>(amplitudes[i]);
      }
      amplitudeBitsToLogLevels(values, LevelScale(ampScale), kernel);
      for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(values[i], exact[i])
            << "amplitude " << amplitudes[i] << " (bits "
            << std::bit_cast<std::uint32_t>(amplitudes[i]) << ") at " << i << " on scale "
            << ampScale << ", kernel " << static_cast<int>(kernel);
      }
    }
  }
}

// computeLevels on the logarithmic scales (its levels wait as float bits for a batched second
// pass) against the exact mapping of every bin's amplitude and average, block after block, and
// through a restart of the average in the middle of a block.
TEST(LevelsFast, ComputeLevelsOnLogScalesEqualsTheExactMapping) {
  const fft engine(11);
  constexpr std::size_t kN = 2048;
  std::vector<ComplexInt> in(kN), out(kN);
  std::vector<std::int32_t> binLevels(kN / 2), avgLevels(kN / 2);
  std::mt19937 random(99);
  for (const std::int32_t ampScale : {kAmp100dB, kAmp135dB}) {
    Settings settings;
    settings.ampScale = ampScale;
    LongTimeAverage average;
    for (int block = 0; block < 24; ++block) {
      std::normal_distribution<double> noise(0.0, block % 4 == 3 ? 0.3 : 20.0 * (block + 1));
      for (ComplexInt& value : in) value = {static_cast<std::int32_t>(noise(random)), 0};
      const bool restart = block == 20;
      if (restart) average.avgAccum[300] = std::numeric_limits<std::int64_t>::max();
      computeLevels(engine, in, out, settings, average, binLevels, avgLevels);
      for (std::size_t k = 0; k < kN / 2; ++k) {
        const auto re = static_cast<std::int64_t>(out[k].re);
        const auto im = static_cast<std::int64_t>(out[k].im);
        const double power = static_cast<double>((re * re + im * im) >> 4);
        ASSERT_EQ(binLevels[k], amplitudeToLevel(amplitudeOfPower(power, 2048), ampScale))
            << "bin " << k << " of block " << block;
        float avg = 0.0f;
        if (average.avgCount >= 1) {
          avg = amplitudeOfPower(static_cast<double>(static_cast<long double>(average.avgAccum[k]) *
                                                     256.0L / average.avgCount),
                                 2048);
        }
        ASSERT_EQ(avgLevels[k], restart ? 0 : amplitudeToLevel(avg, ampScale))
            << "average of bin " << k << " of block " << block;
      }
    }
  }
}

// Powers whose root is a float midpoint exactly (which the fast root must hand over), and the
// doubles around them and around the squares of floats.
TEST(LevelsFast, PowersAtFloatMidpoints) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> mantissa(1u << 24, (1u << 25) - 1);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t m = mantissa(random) | 1u;  // odd: a midpoint between two floats
    const int exponent = static_cast<int>(random() % 40) - 30;
    const double root = std::ldexp(static_cast<double>(m), exponent);
    const double square = root * root;  // exact: 50 bits
    if (square > 9.2e18) continue;
    double p = square;
    for (int step = 0; step < 3; ++step) p = std::nextafter(p, 0.0);
    for (int step = 0; step < 7; ++step) {
      for (const std::int32_t size : {1024, 4096}) expectSamePower(p, size);
      if (HasFatalFailure()) return;
      p = std::nextafter(p, 1e300);
    }
  }
  for (const double special : {0.0, 1.0, 16.0, 9.2e18, -1.0}) expectSamePower(special, 2048);
}

}  // namespace
}  // namespace kestrel
