// SPDX-License-Identifier: GPL-3.0-or-later
// The figures' definitions on hand-made power spectra: tones drawn with the window's own lobe
// shape over a flat noise floor, so every figure is known exactly. Floors are powers of two, so
// the floor's mean is exact and a lobe of floor alone sums to exactly nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "measure/blackman_harris.h"
#include "measure/tone_analysis.h"

namespace kestrel::measure {
namespace {

constexpr double kExactDb = 1e-9;

class HandSpectrum {
 public:
  explicit HandSpectrum(std::int32_t rate)
      : rate_(rate), size_(historyFrames(rate)), powers_(size_ / 2 + 1, 0.0), window_(size_) {
    fillBlackmanHarris7(window_);
    for (double w : window_) sumOfSquares_ += w * w;
  }

  double binHz() const { return static_cast<double>(rate_) / size_; }
  void floor(double perBin) {
    for (double& p : powers_) p += perBin;
  }
  // A steady tone's main lobe: its powers sum to `power` (a full-scale sine's is 1).
  void tone(double centreBins, double power) {
    for (auto k = static_cast<std::int32_t>(std::ceil(centreBins - kLobeHalfWidth));
         k <= centreBins + kLobeHalfWidth; ++k) {
      if (k >= 0 && k < static_cast<std::int32_t>(powers_.size())) {
        powers_[static_cast<std::size_t>(k)] += power * shape(k - centreBins);
      }
    }
  }
  void toneDb(double centreBins, double dbfs) { tone(centreBins, std::pow(10.0, dbfs / 10.0)); }
  ToneResults analyse(ToneSettings settings = {}) const {
    return analysePowers(powers_, rate_, size_, settings);
  }

 private:
  // The window's power response at an offset in bins, as a share of its whole power.
  double shape(double offset) const {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < window_.size(); ++n) {
      sum += window_[n] *
             std::polar(1.0, -2.0 * std::numbers::pi * offset * static_cast<double>(n) / size_);
    }
    return std::norm(sum) / (size_ * sumOfSquares_);
  }

  std::int32_t rate_;
  std::int32_t size_;
  std::vector<double> powers_;
  std::vector<double> window_;
  double sumOfSquares_ = 0.0;
};

// The band 20 Hz - 20 kHz at 48 kHz and M = 16384: bins 7 (20.5 Hz) to 6826 (19998 Hz).
constexpr double kAudioBins48k = 6820.0;
const double kFloor = std::ldexp(1.0, -50);  // -150.5 dB per bin

TEST(ToneDefinitions, AToneAloneHasFrequencyAndLevelAndNothingElse) {
  HandSpectrum s(48000);
  s.tone(1000.3, 0.25);
  const ToneResults r = s.analyse();
  ASSERT_TRUE(r.frequencyHz && r.levelDbfs);
  EXPECT_NEAR(*r.frequencyHz, 1000.3 * s.binHz(), 1e-6);
  EXPECT_NEAR(*r.levelDbfs, 10.0 * std::log10(0.25), kExactDb);
  // No harmonics and no noise: their ratios are not finite.
  ToneResults expected;
  expected.frequencyHz = r.frequencyHz;
  expected.levelDbfs = r.levelDbfs;
  EXPECT_EQ(r, expected);
}

TEST(ToneDefinitions, HarmonicsGiveThdEachHkAndTheSfdr) {
  HandSpectrum s(48000);
  const double f0 = 340.4;  // 997.3 Hz
  s.floor(kFloor);
  s.toneDb(f0, -1.0);
  s.toneDb(2 * f0, -1.0 - 60.0);
  s.toneDb(3 * f0, -1.0 - 80.0);
  s.toneDb(7 * f0, -1.0 - 100.0);
  const ToneResults r = s.analyse();
  const double harmonics = 1e-6 + 1e-8 + 1e-10;
  ASSERT_TRUE(r.thdDb && r.thdPercent && r.sfdrDbc);
  EXPECT_NEAR(*r.levelDbfs, -1.0, kExactDb);
  EXPECT_NEAR(*r.thdDb, 10.0 * std::log10(harmonics), kExactDb);
  EXPECT_NEAR(*r.thdPercent, 100.0 * std::sqrt(harmonics), 1e-9);
  EXPECT_NEAR(r.harmonicDbc(2).value_or(0.0), -60.0, kExactDb);
  EXPECT_NEAR(r.harmonicDbc(3).value_or(0.0), -80.0, kExactDb);
  EXPECT_NEAR(r.harmonicDbc(7).value_or(0.0), -100.0, kExactDb);
  // A harmonic of floor alone has no power: its dBc is not finite.
  for (int k : {4, 5, 6, 8, 9, 10}) EXPECT_FALSE(r.harmonicDbc(k)) << "H" << k;
  EXPECT_NEAR(*r.sfdrDbc, 60.0, kExactDb);
  // The noise of the whole band, under the lobes too, with the harmonics in THD+N.
  const double tone = std::pow(10.0, -0.1);
  const double noise = kFloor * kAudioBins48k;
  EXPECT_NEAR(r.snrDb.value_or(0.0), 10.0 * std::log10(tone / noise), kExactDb);
  EXPECT_NEAR(r.thdnDb.value_or(0.0), 10.0 * std::log10((harmonics * tone + noise) / tone),
              kExactDb);
  EXPECT_NEAR(r.sinadDb.value_or(0.0), -*r.thdnDb, kExactDb);
  EXPECT_NEAR(r.enob.value_or(0.0), (*r.sinadDb - 1.76) / 6.02, 1e-12);
}

TEST(ToneDefinitions, NoiseGivesSnrThdnSinadAndEnob) {
  HandSpectrum s(48000);
  const double floor = std::ldexp(1.0, -40);
  s.floor(floor);
  s.toneDb(1234.25, -3.0);
  const ToneResults r = s.analyse();
  const double tone = std::pow(10.0, -0.3);
  const double noise = floor * kAudioBins48k;
  EXPECT_NEAR(r.levelDbfs.value_or(0.0), -3.0, kExactDb);
  EXPECT_NEAR(r.snrDb.value_or(0.0), 10.0 * std::log10(tone / noise), kExactDb);
  EXPECT_NEAR(r.thdnDb.value_or(0.0), 10.0 * std::log10(noise / tone), kExactDb);
  EXPECT_NEAR(r.thdnPercent.value_or(0.0), 100.0 * std::sqrt(noise / tone), 1e-12);
  EXPECT_NEAR(r.sinadDb.value_or(0.0), 10.0 * std::log10(tone / noise), kExactDb);
  EXPECT_NEAR(r.enob.value_or(0.0), (10.0 * std::log10(tone / noise) - 1.76) / 6.02, 1e-9);
  EXPECT_FALSE(r.thdDb) << "no harmonic has any power";
  EXPECT_FALSE(r.sfdrDbc) << "a flat floor has no other peak";
}

TEST(ToneDefinitions, ASpurCountsAsNoiseAndSetsTheSfdr) {
  HandSpectrum s(48000);
  const double floor = std::ldexp(1.0, -44);
  s.floor(floor);
  s.tone(1000.3, 1.0);
  s.toneDb(3333.6, -90.0);   // no harmonic of 1000.3 bins
  s.toneDb(2000.6, -100.0);  // H2, below the spur
  const ToneResults r = s.analyse();
  // The floor's mean takes the spur's power over the bins outside the lobes: the band's 6820
  // less bin 7 (the DC region), the fundamental's 14 and five harmonics' 14 each.
  const double bins = kAudioBins48k - 1 - 14 - 5 * 14;
  const double spurShare = 1e-9 / bins;
  EXPECT_NEAR(r.snrDb.value_or(0.0), -10.0 * std::log10((floor + spurShare) * kAudioBins48k), 1e-6);
  // Its own lobe, less that share under each of its 14 bins, against the tone.
  EXPECT_NEAR(r.sfdrDbc.value_or(0.0), -10.0 * std::log10(1e-9 - 14.0 * spurShare), 1e-5);
  // Every lobe loses that share, a harmonic's too: a strong spur lowers weak harmonics' readings.
  EXPECT_NEAR(r.harmonicDbc(2).value_or(0.0), 10.0 * std::log10(1e-10 - 14.0 * spurShare), 1e-6);
  for (int k = 3; k <= 10; ++k) EXPECT_FALSE(r.harmonicDbc(k)) << "H" << k;
}

TEST(ToneDefinitions, NoToneBelowTwentyDbOverTheFloorUnderItsLobeOrBelowMinus120Dbfs) {
  struct Case {
    double floor;
    double toneDbfs;  // none when NaN
    bool tone;
  };
  const double floor = std::ldexp(1.0, -40);
  const double overLobe = 10.0 * std::log10(floor * 15.0);  // the floor under a 15-bin lobe
  const Case cases[] = {
      {floor, NAN, false},              // noise alone
      {floor, overLobe + 19.0, false},  // 19 dB above the floor under its lobe
      {floor, overLobe + 21.0, true},   // 21 dB above
      {0.0, -121.0, false},             // alone, but below -120 dBFS
      {0.0, -119.0, true},
      {0.0, NAN, false},  // silence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "floor " << c.floor << ", tone " << c.toneDbfs);
    HandSpectrum s(48000);
    s.floor(c.floor);
    if (!std::isnan(c.toneDbfs)) s.toneDb(2000.4, c.toneDbfs);
    const ToneResults r = s.analyse();
    if (c.tone) {
      EXPECT_NEAR(r.levelDbfs.value_or(0.0), c.toneDbfs, 1e-6);
    } else {
      EXPECT_EQ(r, ToneResults{});
    }
  }
}

TEST(ToneDefinitions, AToneAnywhereBetweenBinsReadsItsFrequencyAndLevelExactly) {
  for (double centre : {2000.0, 2000.125, 2000.25, 2000.5, 2000.75, 2000.99}) {
    SCOPED_TRACE(centre);
    HandSpectrum s(44100);
    s.floor(kFloor);
    s.toneDb(centre, -12.0);
    const ToneResults r = s.analyse();
    EXPECT_NEAR(r.frequencyHz.value_or(0.0), centre * s.binHz(), 1e-6);
    EXPECT_NEAR(r.levelDbfs.value_or(0.0), -12.0, kExactDb);
  }
}

TEST(ToneDefinitions, AFundamentalBelowOneLobeWidthKeepsOnlyFrequencyAndLevel) {
  // One lobe width is 14 bins: 41.0 Hz at 48 kHz. Below it the harmonics' lobes would overlap.
  for (double centre : {13.5, 14.5}) {
    SCOPED_TRACE(centre);
    HandSpectrum s(48000);
    s.floor(kFloor);
    s.toneDb(centre, -6.0);
    s.toneDb(2 * centre, -46.0);
    const ToneResults r = s.analyse();
    EXPECT_NEAR(r.frequencyHz.value_or(0.0), centre * s.binHz(), 1e-6);
    EXPECT_NEAR(r.levelDbfs.value_or(0.0), -6.0, kExactDb);
    if (centre < 14.0) {
      ToneResults expected;
      expected.frequencyHz = r.frequencyHz;
      expected.levelDbfs = r.levelDbfs;
      EXPECT_EQ(r, expected);
    } else {
      EXPECT_NEAR(r.thdDb.value_or(0.0), -40.0, kExactDb);
      EXPECT_NEAR(r.harmonicDbc(2).value_or(0.0), -40.0, kExactDb);
      EXPECT_TRUE(r.snrDb && r.thdnDb && r.sinadDb && r.enob && r.sfdrDbc);
    }
  }
}

TEST(ToneDefinitions, HarmonicsAboveTheBandAreAbsent) {
  // 7 kHz at 48 kHz: H2 at 14 kHz lies in both bands, H3 at 21 kHz only in the full band, H4 at
  // 28 kHz above the Nyquist frequency.
  HandSpectrum s(48000);
  const double f0 = 7000.0 / s.binHz();
  s.floor(kFloor);
  s.toneDb(f0, -1.0);
  s.toneDb(2 * f0, -61.0);
  s.toneDb(3 * f0, -61.0);
  const ToneResults audio = s.analyse({ChannelMode::Sum, std::nullopt, Band::Audio});
  EXPECT_NEAR(audio.harmonicDbc(2).value_or(0.0), -60.0, kExactDb);
  EXPECT_NEAR(audio.thdDb.value_or(0.0), -60.0, kExactDb);
  for (int k = 3; k <= 10; ++k) EXPECT_FALSE(audio.harmonicDbc(k)) << "H" << k;

  const ToneResults full = s.analyse({ChannelMode::Sum, std::nullopt, Band::Full});
  EXPECT_NEAR(full.harmonicDbc(3).value_or(0.0), -60.0, kExactDb);
  EXPECT_NEAR(full.thdDb.value_or(0.0), 10.0 * std::log10(2e-6), kExactDb);
  for (int k = 4; k <= 10; ++k) EXPECT_FALSE(full.harmonicDbc(k)) << "H" << k;
  // The full band's noise is that of every bin, 0 Hz to the Nyquist frequency.
  EXPECT_NEAR(full.snrDb.value_or(0.0), -1.0 - 10.0 * std::log10(kFloor * 8192.0), kExactDb);
}

TEST(ToneDefinitions, AFixedFundamentalIsLookedForWithinTwoBins) {
  HandSpectrum s(48000);
  s.floor(kFloor);
  s.toneDb(341.3, -6.0);
  s.toneDb(1058.6, -10.0);
  const double weaker = 1058.6 * s.binHz();
  // The other tone is no harmonic, so it counts as noise: about 1/6700 of its power is taken
  // from each of the 14 bins of the measured tone's lobe.
  const double share = 14.0 / 6700.0;
  const double strongerDbfs = 10.0 * std::log10(std::pow(10.0, -0.6) - share * 0.1);
  const double weakerDbfs = 10.0 * std::log10(0.1 - share * std::pow(10.0, -0.6));
  struct Case {
    std::optional<double> fundamentalHz;
    std::optional<double> levelDbfs;
  };
  const Case cases[] = {
      {std::nullopt, strongerDbfs},               // Auto: the strongest
      {weaker, weakerDbfs},                       // the chosen one
      {weaker + 1.9 * s.binHz(), weakerDbfs},     // within two bins of it
      {weaker + 30.0 * s.binHz(), std::nullopt},  // only floor there
      {30000.0, std::nullopt},                    // above the Nyquist frequency
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fundamentalHz.value_or(0.0));
    const ToneResults r = s.analyse({ChannelMode::Sum, c.fundamentalHz, Band::Audio});
    ASSERT_EQ(r.levelDbfs.has_value(), c.levelDbfs.has_value());
    if (c.levelDbfs) {
      EXPECT_NEAR(*r.levelDbfs, *c.levelDbfs, 1e-3);
    }
  }
}

TEST(ToneWindow, SidelobesLieBelowMinus160DbAndTheMainLobeWithinSevenBins) {
  constexpr std::size_t kSize = 4096;
  std::vector<double> window(kSize);
  fillBlackmanHarris7(window);
  auto response = [&](double offset) {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < kSize; ++n) {
      sum += window[n] * std::polar(1.0, -2.0 * std::numbers::pi * offset * n / kSize);
    }
    return std::norm(sum);
  };
  const double peak = response(0.0);
  double worst = 0.0;
  for (double offset = 7.0; offset <= 60.0; offset += 0.01) {
    worst = std::max(worst, response(offset) / peak);
  }
  EXPECT_LT(10.0 * std::log10(worst), -160.0);
  EXPECT_GT(response(6.0) / peak, 1e-12) << "the main lobe reaches past 6 bins";
}

}  // namespace
}  // namespace kestrel::measure
