// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser against generated signals whose truth is known by construction: the tones'
// and harmonics' powers as made, the noise's power in the band from the noise itself (dither and
// rounding included). One table of cases; the tolerances are the analyser's promised accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "measure/tone_analyser.h"
#include "measure/tone_analysis.h"
#include "tone_signal.h"

namespace kestrel::measure {
namespace {

using testing::Component;
using testing::Input;

constexpr double kFrequencyHz = 0.01;
constexpr double kLevelDb = 0.02;
constexpr double kFigureDb = 0.2;

struct Harmonic {
  int k;
  double dbc;
};
struct Spur {
  double frequencyHz;
  double dbc;
};

struct Case {
  const char* name;
  std::int32_t rate;
  Band band;
  ChannelMode channel;
  Input input;
  double frequencyHz;  // 0: no tone at all
  double levelDbfs;
  std::vector<Harmonic> harmonics;
  std::optional<Spur> spur;
  std::optional<double> noiseBelowDb;  // the added noise's power in the band, below the tone
  double seconds;
  bool toneExpected = true;
};

// The bins above 7 below the Nyquist frequency are out of reach: the lobe would cross it.
double sevenBinsBelowNyquist(std::int32_t rate) {
  const double binHz = static_cast<double>(rate) / historyFrames(rate);
  return rate / 2.0 - 7.0 * binHz;
}

// The band's share of the whole spectrum, 0 Hz to the Nyquist frequency, as frequencies.
double bandFraction(Band band, std::int32_t rate) {
  if (band == Band::Full) return 1.0;
  return (std::min(20000.0, rate / 2.0) - 20.0) / (rate / 2.0);
}

std::vector<Case> cases() {
  const auto L = ChannelMode::Left;
  const auto R = ChannelMode::Right;
  const auto S = ChannelMode::Sum;
  const auto D = ChannelMode::Diff;
  const auto A = Band::Audio;
  const auto F = Band::Full;
  const auto I = Input::Int16;
  const auto X = Input::Double;
  return {
      // Frequency and level of a steady tone: lowest in the band to 7 bins below Nyquist.
      {"44k1 40 Hz", 44100, A, L, I, 40.3, -0.1, {}, {}, {}, 1.0},
      {"44k1 top", 44100, F, S, X, sevenBinsBelowNyquist(44100), 0.0, {}, {}, {}, 1.0},
      {"48k -60 dBFS", 48000, A, R, I, 997.0, -60.0, {}, {}, {}, 1.0},
      {"48k diff", 48000, A, D, I, 1000.0, -20.0, {}, {}, {}, 1.0},
      {"8k lowest", 8000, A, S, X, 51.0, -6.0, {}, {}, {}, 1.5},
      {"8k top", 8000, F, S, I, sevenBinsBelowNyquist(8000), -3.0, {}, {}, {}, 1.5},
      {"11k025", 11025, A, L, X, 1234.5, -40.0, {}, {}, {}, 1.0},
      {"16k -60 dBFS", 16000, A, S, I, 3333.3, -60.0, {}, {}, {}, 1.0},
      {"22k05", 22050, A, S, I, 7777.7, -12.0, {}, {}, {}, 1.0},
      {"32k", 32000, A, R, X, 15000.25, -50.0, {}, {}, {}, 1.0},
      {"88k2", 88200, A, S, I, 12345.6, -30.0, {}, {}, {}, 1.0},
      {"96k full", 96000, F, S, X, 47000.0, -10.0, {}, {}, {}, 1.0},
      {"176k4 low", 176400, A, D, I, 60.0, -1.0, {}, {}, {}, 1.0},
      {"192k top", 192000, F, S, X, sevenBinsBelowNyquist(192000), 0.0, {}, {}, {}, 1.0},
      {"192k -60 dBFS", 192000, A, S, I, 19000.0, -60.0, {}, {}, {}, 1.0},
      // The lowest and highest rates the tool accepts.
      {"1 kHz rate", 1000, A, S, X, 123.4, -6.0, {}, {}, {}, 4.0},
      {"768k", 768000, F, L, I, 100000.0, -20.0, {}, {}, {}, 1.0},
      // THD and each harmonic, -40 to -100 dBc, each 10 dB or more above the noise in its lobe.
      // Noise in a harmonic's lobe moves its reading: 10 dB below it, by 0.07 dB (one standard
      // deviation) after 6 s of averaging, 0.04 dB after 20 s, so such a case runs 20 s.
      {"48k H2 H3 H5", 48000, A, S, X, 1000.0, -1.0, {{2, -40}, {3, -60}, {5, -100}}, {}, {}, 2.0},
      {"44k1 16-bit H2-H9",
       44100,
       A,
       L,
       I,
       997.0,
       -0.5,
       {{2, -70}, {3, -80}, {4, -90}, {7, -95}, {9, -100}},
       {},
       {},
       4.0},
      {"96k full H2-H4", 96000, F, D, I, 5000.0, -6.0, {{2, -50}, {3, -55}, {4, -75}}, {}, {}, 3.0},
      {"8k -20 dBFS", 8000, A, S, X, 440.0, -20.0, {{2, -40}, {3, -45}}, {}, 80.0, 6.0},
      {"192k H2-H10",
       192000,
       A,
       S,
       I,
       1900.0,
       -3.0,
       {{2, -60}, {3, -65}, {4, -70}, {5, -75}, {6, -80}, {7, -82}, {8, -84}, {9, -86}, {10, -88}},
       {},
       {},
       3.0},
      // SNR, THD+N and SINAD: noise 40 to 90 dB below the tone, dither and rounding included.
      {"48k noise 40 dB", 48000, A, S, I, 1000.0, -1.0, {}, {}, 40.0, 4.0},
      {"48k noise 90 dB", 48000, A, L, I, 1000.0, -1.0, {}, {}, 90.0, 4.0},
      {"44k1 noise 70 dB + H2", 44100, A, S, X, 3000.0, -10.0, {{2, -50}}, {}, 70.0, 4.0},
      {"96k full noise 60 dB", 96000, F, R, X, 12000.0, -20.0, {}, {}, 60.0, 4.0},
      {"8k noise 50 dB + H3", 8000, A, S, I, 1000.0, -6.0, {{3, -55}}, {}, 50.0, 20.0},
      {"192k full noise 80 dB", 192000, F, S, I, 20000.0, -0.5, {}, {}, 80.0, 4.0},
      // SFDR: a spur or a harmonic 40 to 100 dBc.
      {"48k spur -100 dBc", 48000, A, S, X, 1000.0, -3.0, {}, Spur{7123.4, -100.0}, {}, 2.0},
      {"44k1 spur -85 dBc", 44100, A, S, I, 1000.0, -0.5, {}, Spur{5432.1, -85.0}, {}, 4.0},
      {"44k1 H2 over a spur",
       44100,
       A,
       S,
       I,
       1000.0,
       -0.5,
       {{2, -70}},
       Spur{5432.1, -85.0},
       {},
       4.0},
      {"192k full spur -60 dBc",
       192000,
       F,
       S,
       X,
       30000.0,
       -10.0,
       {},
       Spur{70000.0, -60.0},
       90.0,
       3.0},
      // No tone: silence, white noise alone, a tone below -120 dBFS.
      {"silence", 48000, A, S, I, 0.0, 0.0, {}, {}, {}, 1.0, false},
      {"white noise", 48000, A, S, I, 0.0, -10.0, {}, {}, 0.0, 2.0, false},
      {"-125 dBFS tone", 48000, A, S, X, 1000.0, -125.0, {}, {}, {}, 1.0, false},
      {"-130 dBFS tone, 16-bit", 44100, A, L, I, 1000.0, -130.0, {}, {}, {}, 1.0, false},
  };
}

// The worst error seen per row of the targets, printed for the accuracy table.
struct Worst {
  const char* figure;
  double limit;
  double error = 0.0;
  int checked = 0;
};

void check(Worst& worst, std::optional<double> measured, double truth, const char* what) {
  ASSERT_TRUE(measured.has_value()) << what << " absent, truth " << truth;
  const double error = std::abs(*measured - truth);
  EXPECT_LE(error, worst.limit) << what << ": measured " << *measured << ", truth " << truth;
  worst.error = std::max(worst.error, error);
  ++worst.checked;
}

bool allAbsent(const ToneResults& r) {
  return r == ToneResults{};
}

TEST(ToneAccuracy, GeneratedSignalsMeasureWithinThePromisedAccuracy) {
  Worst frequency{"frequency (Hz)", kFrequencyHz};
  Worst level{"level (dB)", kLevelDb};
  Worst thd{"THD, each Hk (dB)", kFigureDb};
  Worst noise{"SNR, THD+N, SINAD (dB)", kFigureDb};
  Worst sfdr{"SFDR (dB)", kFigureDb};
  int noTone = 0;
  std::uint64_t seed = 1;

  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const double amplitude = c.frequencyHz > 0.0 ? testing::dbToAmplitude(c.levelDbfs) : 0.0;
    const double tonePower = amplitude * amplitude;  // a full-scale sine's power is 1
    std::vector<Component> tones;
    if (amplitude > 0.0) tones.push_back({c.frequencyHz, amplitude});
    double harmonicSum = 0.0;
    double largestOther = 0.0;
    for (const Harmonic& h : c.harmonics) {
      tones.push_back({h.k * c.frequencyHz, amplitude * testing::dbToAmplitude(h.dbc)});
      harmonicSum += tonePower * std::pow(10.0, h.dbc / 10.0);
      largestOther = std::max(largestOther, tonePower * std::pow(10.0, h.dbc / 10.0));
    }
    double spurPower = 0.0;
    if (c.spur) {
      tones.push_back({c.spur->frequencyHz, amplitude * testing::dbToAmplitude(c.spur->dbc)});
      spurPower = tonePower * std::pow(10.0, c.spur->dbc / 10.0);
      largestOther = std::max(largestOther, spurPower);
    }
    // White noise of mean square σ² holds 2σ² of full-scale-sine power over the whole spectrum.
    const double fraction = bandFraction(c.band, c.rate);
    double sigma = 0.0;
    if (c.noiseBelowDb) {
      const double reference = amplitude > 0.0 ? tonePower : std::pow(10.0, c.levelDbfs / 10.0);
      const double inBand = reference * std::pow(10.0, -*c.noiseBelowDb / 10.0);
      sigma = std::sqrt(inBand / (2.0 * fraction));
    }
    const auto frames = static_cast<std::int64_t>(c.seconds * c.rate);
    const testing::MadeSignal made =
        testing::makeSignal(c.rate, frames, tones, sigma, c.input, c.channel, seed++);

    ToneAnalyser analyser;
    analyser.configure(c.rate);
    analyser.setSettings({c.channel, std::nullopt, c.band, Averaging::UntilReset});
    // Fed as the window feeds it, a block at a time; the block needs no relation to the hop.
    constexpr std::size_t kBlock = 2 * 1000;
    if (c.input == Input::Int16) {
      const std::span<const std::int16_t> all(made.frames16);
      for (std::size_t at = 0; at < all.size(); at += kBlock) {
        analyser.process(all.subspan(at, std::min(kBlock, all.size() - at)));
      }
    } else {
      const std::span<const double> all(made.frames);
      for (std::size_t at = 0; at < all.size(); at += kBlock) {
        analyser.process(all.subspan(at, std::min(kBlock, all.size() - at)));
      }
    }
    const ToneResults r = analyser.results();

    if (!c.toneExpected) {
      EXPECT_TRUE(allAbsent(r)) << "a figure where there is no tone, level "
                                << r.levelDbfs.value_or(0.0);
      ++noTone;
      continue;
    }
    const double noisePower = 2.0 * made.noiseMeanSquare * fraction + spurPower;
    const double binsInBand = fraction * historyFrames(c.rate) / 2.0;
    const double noiseInLobe = noisePower / binsInBand * 15.0;
    // The case itself must keep the promise's condition.
    bool valid = true;
    for (const Harmonic& h : c.harmonics) {
      const bool clear = tonePower * std::pow(10.0, h.dbc / 10.0) >= 10.0 * noiseInLobe;
      EXPECT_TRUE(clear) << "H" << h.k << " is less than 10 dB above the noise in its lobe";
      valid = valid && clear;
    }
    if (!valid) continue;

    check(frequency, r.frequencyHz, c.frequencyHz, "frequency");
    check(level, r.levelDbfs, c.levelDbfs, "level");
    if (!c.harmonics.empty()) {
      check(thd, r.thdDb, 10.0 * std::log10(harmonicSum / tonePower), "THD");
      for (const Harmonic& h : c.harmonics) {
        // Appended: "H" + a string draws a false -Wrestrict from GCC 12 at -O3.
        std::string name = "H";
        name += std::to_string(h.k);
        check(thd, r.harmonicDbc(h.k), h.dbc, name.c_str());
      }
    }
    if (c.noiseBelowDb) {
      const double thdn = 10.0 * std::log10((harmonicSum + noisePower) / tonePower);
      check(noise, r.snrDb, 10.0 * std::log10(tonePower / noisePower), "SNR");
      check(noise, r.thdnDb, thdn, "THD+N");
      check(noise, r.sinadDb, -thdn, "SINAD");
    }
    if (largestOther > 0.0) {
      check(sfdr, r.sfdrDbc, 10.0 * std::log10(tonePower / largestOther), "SFDR");
    }
  }

  std::printf("| figure | values checked | worst error | within |\n|---|---|---|---|\n");
  for (const Worst* w : {&frequency, &level, &thd, &noise, &sfdr}) {
    std::printf("| %s | %d | %.6f | %.2f |\n", w->figure, w->checked, w->error, w->limit);
  }
  std::printf("| no tone (cases) | %d | every figure absent | |\n", noTone);
}

}  // namespace
}  // namespace kestrel::measure
