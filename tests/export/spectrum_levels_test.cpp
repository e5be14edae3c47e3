// SPDX-License-Identifier: GPL-3.0-or-later
// dBFS of the engine's bins: a full-scale sine at a bin's centre, through the real analyser,
// reads 0 dBFS at its bin; silence reads the floor, never -inf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "capture/analyser.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "capture/notification_queue.h"
#include "export/spectrum_levels.h"

namespace kestrel {
namespace {

// The level of bin k after a few blocks of a sine of amplitude at that bin's centre.
double engineDbfsAtBin(WindowFunction window, std::int32_t fftBits, std::int32_t k,
                       double amplitude, std::int32_t weighting = kWeightingNone) {
  constexpr std::int32_t kRate = 48000;
  const std::int32_t fftSize = 1 << fftBits;
  const double frequency = static_cast<double>(k) * kRate / fftSize;
  sim::Config config;
  config.inputs.push_back(
      {"Line in", kAllWaveFormats, sim::sine(frequency, amplitude), MixerId{0}});
  sim::SimulatedDriver driver(std::move(config));
  NotificationQueue queue;
  auto analyser = std::make_unique<Analyser>(driver, queue);
  Settings settings;
  settings.sampleRate = kRate;
  settings.fftBits = fftBits;
  settings.window = window;
  settings.weighting = weighting;
  analyser->applySettings(settings);
  EXPECT_EQ(analyser->start(0).outcome, StartOutcome::Started);
  // Two blocks fill both halves of the transform's input with the tone.
  for (int i = 0; i < 3; ++i) {
    driver.deliverBuffer();
    WaveMessage message;
    while (queue.tryTake(message)) analyser->handleMessage(message);
  }
  const auto& out = analyser->work().fftOutput;
  const double power = binPowerOf(out[static_cast<std::size_t>(k)], k, analyser->settings());
  analyser->stop();
  return dbfsOfPower(power, fftSize);
}

TEST(SpectrumLevels, AFullScaleSineAtABinCentreReadsZeroDbfs) {
  struct Case {
    WindowFunction window;
    std::int32_t fftBits;
    std::int32_t bin;
  };
  for (const Case& c :
       {Case{WindowFunction::Hanning, 10, 32}, Case{WindowFunction::Hanning, 11, 64},
        Case{WindowFunction::Hanning, 12, 300}, Case{WindowFunction::KaiserBessel, 11, 64},
        Case{WindowFunction::FlatTop, 11, 64}}) {
    const double level = engineDbfsAtBin(c.window, c.fftBits, c.bin, 32767.0);
    SCOPED_TRACE(::testing::Message() << "window " << static_cast<int>(c.window) << ", 2^"
                                      << c.fftBits << ", bin " << c.bin << ": " << level);
    // Every window table is scaled so that its coherent gain is the same: measured -0.0007 dB
    // (-0.0005 for flat-top), of which 32767 / 32768 is -0.0003.
    EXPECT_NEAR(level, 0.0, 0.01);
  }
}

TEST(SpectrumLevels, TwentyDecibelsDownReadsMinusTwenty) {
  EXPECT_NEAR(engineDbfsAtBin(WindowFunction::Hanning, 11, 64, 3276.7), -20.0, 0.01);
}

TEST(SpectrumLevels, NoPowerReadsTheEnginesFloorNeverMinusInfinity) {
  EXPECT_NEAR(kFloorDbfs, -164.29, 0.01);
  EXPECT_EQ(dbfsOfPower(0.0, 2048), kFloorDbfs);
  EXPECT_EQ(dbfsOfAmplitude(0.0f), kFloorDbfs);
  EXPECT_EQ(dbfsOfAmplitude(std::nanf("")), kFloorDbfs);
  EXPECT_EQ(dbfsOfAmplitude(static_cast<float>(kFullScaleAmplitude)), 0.0);
  EXPECT_EQ(engineDbfsAtBin(WindowFunction::Hanning, 11, 64, 0.0), kFloorDbfs);
}

TEST(SpectrumLevels, AmplitudeOfDbfsIsTheInverse) {
  for (const float amplitude : {0.001f, 1.0f, 163.84f, 16384.0f, 30000.0f}) {
    EXPECT_FLOAT_EQ(amplitudeOfDbfs(dbfsOfAmplitude(amplitude)), amplitude);
  }
  EXPECT_EQ(amplitudeOfDbfs(-400.0), kFloorAmplitude);
}

TEST(SpectrumLevels, AWeightingIsAppliedAsTheDisplayAppliesIt) {
  // Bin 4 at 2048 points and 48 kHz is 93.75 Hz, where the A curve (IEC 61672, with 2.00 dB
  // at 1 kHz) is about -20.05 dB.
  const double f = 93.75;
  const double f2 = f * f;
  const double curve = 20.0 * std::log10(12194.0 * 12194.0 * f2 * f2 /
                                         ((f2 + 20.6 * 20.6) *
                                          std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                                          (f2 + 12194.0 * 12194.0))) +
                       2.0;
  const double flat = engineDbfsAtBin(WindowFunction::Hanning, 11, 4, 32767.0);
  const double weighted = engineDbfsAtBin(WindowFunction::Hanning, 11, 4, 32767.0, kWeightingA);
  EXPECT_NEAR(weighted - flat, curve, 0.05);
}

}  // namespace
}  // namespace kestrel
