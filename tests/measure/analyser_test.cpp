// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's life: its history and transform sizes at every rate, nothing before the
// history is full, reset and the settings that restart it, the averaging times, the channel mix
// and the three sample formats, and a 24-bit signal measured below the 16-bit floor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "measure/tone_analyser.h"
#include "measure/tone_analysis.h"
#include "tone_signal.h"

namespace kestrel::measure {
namespace {

using testing::Input;

// Interleaved stereo frames: a sine on the left, another (or silence) on the right.
std::vector<double> stereo(std::int32_t rate, std::int64_t frames, double leftHz, double leftDb,
                           double rightHz = 0.0, double rightDb = -400.0,
                           std::int64_t startFrame = 0) {
  std::vector<double> out(static_cast<std::size_t>(2 * frames));
  const double a = testing::dbToAmplitude(leftDb);
  const double b = testing::dbToAmplitude(rightDb);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(startFrame + i) / rate;
    out[static_cast<std::size_t>(2 * i)] = a * std::sin(2.0 * std::numbers::pi * leftHz * t);
    out[static_cast<std::size_t>(2 * i + 1)] = b * std::sin(2.0 * std::numbers::pi * rightHz * t);
  }
  return out;
}

// The power the averaged spectrum holds in the lobe around a frequency.
double powerNear(ToneAnalyser& analyser, double hz) {
  const std::span<const double> p = analyser.averagedPowers();
  const double bin = hz * analyser.fftSize() / analyser.sampleRate();
  double sum = 0.0;
  for (auto k = static_cast<std::size_t>(bin - 7); k <= static_cast<std::size_t>(bin + 7); ++k) {
    sum += p[k];
  }
  return sum;
}

TEST(ToneAnalyser, HistoryIsThePowerOfTwoNearest350MsAtEveryRate) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {1000, 256},    {8000, 2048},    {11025, 4096},   {22050, 8192},
      {32000, 8192},  {44100, 16384},  {48000, 16384},  {88200, 32768},
      {96000, 32768}, {176400, 65536}, {192000, 65536}, {768000, 262144},
  };
  for (const auto& [rate, frames] : cases) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(historyFrames(rate), frames);
    ToneAnalyser analyser;
    analyser.configure(rate);
    EXPECT_EQ(analyser.fftSize(), frames);
    EXPECT_EQ(analyser.hopFrames(), frames / 16);
  }
}

TEST(ToneAnalyser, NothingIsMeasuredUntilTheHistoryIsFull) {
  ToneAnalyser analyser;
  analyser.configure(48000);
  const std::vector<double> frames = stereo(48000, 16384, 1000.0, -6.0, 1000.0, -6.0);
  const std::span<const double> all(frames);
  analyser.process(all.first(all.size() - 2));
  EXPECT_EQ(analyser.transformsAveraged(), 0);
  EXPECT_EQ(analyser.results(), ToneResults{});
  EXPECT_TRUE(analyser.averagedPowers().empty());
  analyser.process(all.last(2));  // the history's last frame
  EXPECT_EQ(analyser.transformsAveraged(), 1);
  EXPECT_NEAR(analyser.results().levelDbfs.value_or(0.0), -6.0, 0.001);
  // Then a transform every hop.
  const std::vector<double> more = stereo(48000, 3 * 1024 - 1, 1000.0, -6.0, 1000.0, -6.0);
  analyser.process(more);
  EXPECT_EQ(analyser.transformsAveraged(), 3);
}

TEST(ToneAnalyser, ResetForgetsTheHistoryAndTheAverage) {
  ToneAnalyser analyser;
  analyser.configure(48000);
  analyser.setSettings({ChannelMode::Left, std::nullopt, Band::Audio, Averaging::UntilReset});
  analyser.process(stereo(48000, 48000, 1000.0, -6.0));
  ASSERT_GT(powerNear(analyser, 1000.0), 0.1);
  analyser.reset();
  EXPECT_EQ(analyser.transformsAveraged(), 0);
  EXPECT_EQ(analyser.results(), ToneResults{});
  // A full history of another tone: no trace of the first is left.
  analyser.process(stereo(48000, 16384, 5000.0, -6.0));
  EXPECT_EQ(analyser.transformsAveraged(), 1);
  EXPECT_LT(powerNear(analyser, 1000.0), 1e-15);
  EXPECT_NEAR(analyser.results().frequencyHz.value_or(0.0), 5000.0, 1e-4);
}

TEST(ToneAnalyser, ANewChannelRestartsTheHistoryANewAveragingTimeTheAverage) {
  ToneAnalyser analyser;
  analyser.configure(48000);
  ToneSettings settings{ChannelMode::Left, std::nullopt, Band::Audio, Averaging::UntilReset};
  analyser.setSettings(settings);
  const std::vector<double> second = stereo(48000, 48000, 1000.0, -6.0, 2000.0, -6.0);
  analyser.process(second);
  const std::int64_t before = analyser.transformsAveraged();
  ASSERT_GT(before, 1);

  settings.band = Band::Full;
  settings.fundamentalHz = 2000.0;
  analyser.setSettings(settings);
  EXPECT_EQ(analyser.transformsAveraged(), before) << "band and fundamental apply to the figures";

  settings.averaging = Averaging::OneSecond;
  analyser.setSettings(settings);
  EXPECT_EQ(analyser.transformsAveraged(), 0);
  analyser.process(std::span(second).first(2 * 1024));  // the history stays: one hop on
  EXPECT_EQ(analyser.transformsAveraged(), 1);

  settings.channel = ChannelMode::Right;
  analyser.setSettings(settings);
  EXPECT_EQ(analyser.transformsAveraged(), 0);
  analyser.process(std::span(second).first(2 * 16383));
  EXPECT_EQ(analyser.transformsAveraged(), 0) << "a whole new history first";
  analyser.process(std::span(second).subspan(2 * 16383, 2));
  EXPECT_NEAR(analyser.results().frequencyHz.value_or(0.0), 2000.0, 1e-4);
}

TEST(ToneAnalyser, EachAveragingTimeKeepsItsOwnSpanOfTransforms) {
  // 4 s of 1 kHz, then 2 s of 3 kHz, at 48 kHz: 266 transforms a hop of 1024 apart.
  struct Case {
    Averaging averaging;
    std::int64_t fewest, most;  // transforms averaged at the end
    bool firstToneLeft;
  };
  // A sliding time is kept in four slots of a quarter of it (12 and 59 transforms), and the
  // slot being filled.
  const Case cases[] = {
      {Averaging::OneBlock, 1, 1, false},
      {Averaging::OneSecond, 4 * 12, 5 * 12 - 1, false},
      {Averaging::FiveSeconds, 4 * 59, 5 * 59 - 1, true},
      {Averaging::UntilReset, 266, 266, true},
  };
  const std::vector<double> first = stereo(48000, 4 * 48000, 1000.0, -6.0);
  const std::vector<double> second = stereo(48000, 2 * 48000, 3000.0, -6.0, 0.0, -400.0, 4 * 48000);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.averaging));
    ToneAnalyser analyser;
    analyser.configure(48000);
    analyser.setSettings({ChannelMode::Left, std::nullopt, Band::Audio, c.averaging});
    analyser.process(first);
    analyser.process(second);
    EXPECT_GE(analyser.transformsAveraged(), c.fewest);
    EXPECT_LE(analyser.transformsAveraged(), c.most);
    if (c.firstToneLeft) {
      EXPECT_GT(powerNear(analyser, 1000.0), 0.01);
    } else {
      EXPECT_LT(powerNear(analyser, 1000.0), 1e-15);
      // Only the second tone's steady transforms: its level exactly.
      EXPECT_NEAR(analyser.results().levelDbfs.value_or(0.0), -6.0, 0.001);
    }
  }
}

TEST(ToneAnalyser, TheChannelMixHalvesASumOrDifference) {
  struct Case {
    ChannelMode channel;
    std::optional<double> levelDbfs;
  };
  // -6 dBFS on the left only; the right silent.
  const double half = -6.0 + 20.0 * std::log10(0.5);
  const Case cases[] = {
      {ChannelMode::Left, -6.0},
      {ChannelMode::Right, std::nullopt},
      {ChannelMode::Sum, half},
      {ChannelMode::Diff, half},
  };
  const std::vector<double> frames = stereo(44100, 44100, 997.0, -6.0);
  std::vector<std::int16_t> frames16(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames16[i] = static_cast<std::int16_t>(std::lround(frames[i] * 32768.0));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.channel));
    for (bool sixteen : {false, true}) {
      ToneAnalyser analyser;
      analyser.configure(44100);
      analyser.setSettings({c.channel, std::nullopt, Band::Audio, Averaging::UntilReset});
      if (sixteen) {
        analyser.process(frames16);
      } else {
        analyser.process(frames);
      }
      const ToneResults r = analyser.results();
      ASSERT_EQ(r.levelDbfs.has_value(), c.levelDbfs.has_value()) << sixteen;
      if (c.levelDbfs) {
        EXPECT_NEAR(*r.levelDbfs, *c.levelDbfs, 0.001) << sixteen;
      }
    }
  }
}

TEST(ToneAnalyser, SixteenBitFloatAndDoubleSamplesOfTheSameValuesMeasureAlike) {
  const testing::MadeSignal made = testing::makeSignal(
      48000, 48000, {{1000.0, 0.5}, {2000.0, 0.001}}, 0.0, Input::Int16, ChannelMode::Sum, 3);
  std::vector<float> asFloat(made.frames16.size());
  std::vector<double> asDouble(made.frames16.size());
  for (std::size_t i = 0; i < made.frames16.size(); ++i) {
    asFloat[i] = static_cast<float>(made.frames16[i] / 32768.0);
    asDouble[i] = made.frames16[i] / 32768.0;
  }
  ToneAnalyser a, b, c;
  for (ToneAnalyser* analyser : {&a, &b, &c}) analyser->configure(48000);
  a.process(made.frames16);
  b.process(asFloat);
  c.process(asDouble);
  const ToneResults r = a.results();
  ASSERT_TRUE(r.thdDb.has_value());
  EXPECT_EQ(b.results(), r);
  EXPECT_EQ(c.results(), r);
}

TEST(ToneAnalyser, SamplesThatAreNoNumbersAreTakenAsSilenceAndCounted) {
  ToneAnalyser analyser;
  analyser.configure(48000);
  analyser.setSettings({ChannelMode::Left, std::nullopt, Band::Audio, Averaging::UntilReset});
  std::vector<float> frames(2 * 48000);
  for (std::size_t i = 0; i < frames.size() / 2; ++i) {
    frames[2 * i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000));
  }
  frames[2 * 20000] = std::numeric_limits<float>::quiet_NaN();
  frames[2 * 30000] = std::numeric_limits<float>::infinity();
  frames[2 * 30000 + 1] = -std::numeric_limits<float>::infinity();  // the right: not analysed
  analyser.process(frames);
  EXPECT_EQ(analyser.nonFiniteSamples(), 2);
  const ToneResults r = analyser.results();
  EXPECT_NEAR(r.levelDbfs.value_or(0.0), 20.0 * std::log10(0.5), 0.01);
  EXPECT_TRUE(r.snrDb.has_value());
}

TEST(ToneAnalyser, SamplesTooLargeToSquareGiveNoFigures) {
  ToneAnalyser analyser;
  analyser.configure(48000);
  std::vector<double> frames = stereo(48000, 20000, 1000.0, 0.0, 1000.0, 0.0);
  for (double& x : frames) x *= 1e200;
  analyser.process(frames);
  EXPECT_EQ(analyser.results(), ToneResults{});
}

TEST(ToneAnalyser, A24BitSignalMeasuresBelowThe16BitFloor) {
  // A full-scale sine quantised ideally to 16 bits has an SNR of 6.02 x 16 + 1.76 = 98.09 dB in
  // the whole band; TPDF dither costs 4.8 dB of it. The same tone with dither at 24 bits is read
  // from a file as floats: the analyser must see its floor, 48 dB lower.
  constexpr double k16BitFloorDb = 6.02 * 16 + 1.76;
  const std::int32_t rate = 48000;
  const std::int64_t frames = 2 * rate;
  std::mt19937_64 random(24);
  std::uniform_real_distribution<double> lsb(-0.5, 0.5);
  std::vector<double> frames24(static_cast<std::size_t>(2 * frames));
  std::vector<std::int16_t> frames16(frames24.size());
  for (std::int64_t i = 0; i < frames; ++i) {
    const double x = 0.99 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate);
    const double q24 = std::round(x * 8388608.0 + lsb(random) + lsb(random)) / 8388608.0;
    const auto q16 = static_cast<std::int16_t>(std::round(x * 32768.0 + lsb(random) + lsb(random)));
    frames24[static_cast<std::size_t>(2 * i)] = frames24[static_cast<std::size_t>(2 * i + 1)] = q24;
    frames16[static_cast<std::size_t>(2 * i)] = frames16[static_cast<std::size_t>(2 * i + 1)] = q16;
  }
  ToneAnalyser at24, at16;
  for (ToneAnalyser* a : {&at24, &at16}) {
    a->configure(rate);
    a->setSettings({ChannelMode::Sum, std::nullopt, Band::Full, Averaging::UntilReset});
  }
  at24.process(frames24);
  at16.process(frames16);
  const double snr24 = at24.results().snrDb.value_or(0.0);
  const double snr16 = at16.results().snrDb.value_or(0.0);
  EXPECT_LT(snr16, k16BitFloorDb);
  EXPECT_GT(snr24, k16BitFloorDb + 40.0);
  // Dithered 16 bits: -0.09 dBFS against a quarter of an LSB² of noise (the rounding's twelfth
  // and the dither's sixth), both as full-scale-sine power.
  const double expected16 = 10.0 * std::log10(0.99 * 0.99 / (2.0 * 0.25 / (32768.0 * 32768.0)));
  EXPECT_NEAR(snr16, expected16, 0.2);
  EXPECT_NEAR(snr24, expected16 + 20.0 * std::log10(256.0), 0.2);
}

}  // namespace
}  // namespace kestrel::measure
