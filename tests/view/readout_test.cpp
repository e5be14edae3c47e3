// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor readout and the markers: columns against the frequency ruler's ticks, the bins and
// levels read off tones through the simulated input, and the marker commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/sample_source.h"
#include "display/displays.h"
#include "view/cursor_reading.h"
#include "view_fixture.h"

namespace kestrel {
namespace {

using testing::oneInput;
using testing::ViewRig;

constexpr std::int32_t kRates[] = {8000, 16000, 22050, 24000, 32000, 44100, 48000};

TEST(CursorReading, EveryLabelledTickLiesInsideTheRangeOfItsColumn) {
  int ticks = 0;
  for (const Visualisation v : {Visualisation::Spectrograph, Visualisation::SpectrogramV}) {
    for (const std::int32_t scale : {1, 2, 3, kFreqLog}) {
      // The spectrograms show the normal scale only.
      if (v == Visualisation::SpectrogramV && scale != 1) continue;
      for (const std::int32_t bits : {10, 11, 12}) {
        for (const std::int32_t rate : kRates) {
          Settings s;
          s.visualisation = v;
          s.freqScale = scale;
          s.fftBits = bits;
          s.sampleRate = rate;
          const std::vector<RulerTick> labelled = labelledFrequencyTicks(s);
          ASSERT_FALSE(labelled.empty());
          for (const RulerTick& tick : labelled) {
            const FrequencyRange range = columnRange(tick.x, s);
            EXPECT_LE(range.low, tick.frequency) << scale << " " << bits << " " << rate;
            EXPECT_LT(tick.frequency, range.high) << scale << " " << bits << " " << rate;
            ++ticks;
          }
        }
      }
    }
  }
  EXPECT_GT(ticks, 500);
}

TEST(CursorReading, TheTicksAreWhereTheRulerDrawsThem) {
  // Each labelled tick's line reaches row 7 of the ruler; an unlabelled one of the linear
  // scales stops at row 4.
  for (const std::int32_t scale : {1, 3, kFreqLog}) {
    Settings s;
    s.freqScale = scale;
    Surface ruler(kFrequencyRulerWidth, kFrequencyRulerHeight);
    const std::int32_t x0 = 40;
    drawFrequencyRuler(ruler, kFrequencyRulerWidth, kFrequencyRulerHeight, x0, s);
    for (const RulerTick& tick : labelledFrequencyTicks(s)) {
      if (x0 + tick.x >= kFrequencyRulerWidth) continue;
      EXPECT_EQ(ruler.pixel(x0 + tick.x, 7), kBlack) << scale << " " << tick.frequency;
    }
  }
  Settings h;
  h.visualisation = Visualisation::SpectrogramH;
  EXPECT_TRUE(labelledFrequencyTicks(h).empty());
}

TEST(CursorReading, ColumnsShowTheirBinsRoundedHalvesUp) {
  struct Case {
    std::int32_t scale, column, bin;
  };
  for (const Case c : {Case{1, 46, 46}, Case{2, 1, 1}, Case{2, 2, 1}, Case{2, 3, 2}, Case{3, 1, 0},
                       Case{3, 2, 1}, Case{3, 4, 1}, Case{3, 5, 2}, Case{3, 6, 2}}) {
    Settings s;
    s.freqScale = c.scale;
    EXPECT_EQ(columnBin(c.column, s, {}), c.bin) << c.scale << " " << c.column;
  }
  Settings s;
  EXPECT_EQ(columnBin(1023, s, {}), 1023);
  EXPECT_EQ(columnBin(1024, s, {}), std::nullopt);
  // The logarithmic scale: a column with bins drawn shows one of them; the columns between the
  // low bins show the nearest.
  s.freqScale = kFreqLog;
  for (std::int32_t column = 0; column < 700; ++column) {
    const std::optional<std::int32_t> bin = columnBin(column, s, {});
    ASSERT_TRUE(bin) << column;
    const FrequencyRange range = columnRange(column, s);
    const std::int32_t x = binToX(*bin, s);
    if (x == column) continue;
    // None drawn here: the nearest to the column's middle, less than a bin away.
    EXPECT_LT(std::abs(binFrequency(*bin, s) - std::sqrt(range.low * range.high)),
              binWidthHz(s) / 2 + 1e-9)
        << column;
  }
}

TEST(CursorReading, TheDefaultsColumn46) {
  const std::string text = spectrographReading(46, Settings{}, {});
  EXPECT_EQ(text.substr(0, text.find('\n')), "990.5 Hz (990.5\u20131012.1)");
  EXPECT_EQ(text, "990.5 Hz (990.5\u20131012.1)\nB5 +5 cents");
}

TEST(CursorReading, NotesAndCents) {
  struct Case {
    double hz;
    const char* text;
  };
  for (const Case c :
       {Case{440.0, "A4 0 cents"}, Case{261.6256, "C4 0 cents"}, Case{27.5, "A0 0 cents"},
        Case{466.1638, "A#4 0 cents"}, Case{445.0, "A4 +20 cents"}, Case{435.0, "A4 -20 cents"},
        Case{16.3516, "C0 0 cents"}, Case{15.4339, "B-1 0 cents"}, Case{990.527, "B5 +5 cents"}}) {
    EXPECT_EQ(noteText(c.hz), c.text) << c.hz;
  }
  EXPECT_EQ(noteText(0.0), "");
}

TEST(CursorReading, NumbersAreWrittenWithAPointWhateverTheLocale) {
  EXPECT_EQ(fixed(-0.04, 1), "0.0");
  EXPECT_EQ(fixed(-12.25, 1), "-12.2");
  EXPECT_EQ(fixed(1012.0605, 1), "1012.1");
  EXPECT_EQ(dbfsText(-INFINITY), "-inf dBFS");
}

// The level the readout gives a tone at a bin's centre, through the whole engine.
std::string readingAtBin(const Settings& wanted, double amplitude, std::int32_t bin,
                         std::int32_t blocks = 8) {
  ViewRig rig(oneInput(sim::sine(bin * binWidthHz(wanted), amplitude)));
  rig.view.applySettings(wanted);
  EXPECT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(blocks);
  return rig.view.cursorReading(binToX(bin, wanted), 10);
}

std::string levelLine(const std::string& reading) {
  const std::size_t at = reading.find("dBFS");
  if (at == std::string::npos) return {};
  const std::size_t from = reading.rfind('\n', at) + 1;
  return reading.substr(from, reading.find('\n', at) - from);
}

TEST(CursorReading, AFullScaleSineAtABinCentreReadsZeroDbfs) {
  for (const WindowFunction window :
       {WindowFunction::Hanning, WindowFunction::KaiserBessel, WindowFunction::FlatTop}) {
    for (const std::int32_t bits : {10, 11, 12}) {
      Settings s;
      s.ampScale = kAmp100dB;
      s.fftBits = bits;
      s.window = window;
      const std::string reading = readingAtBin(s, 32767.0, 64);
      EXPECT_EQ(levelLine(reading), "0.0 dBFS") << static_cast<int>(window) << " " << bits;
    }
  }
}

// A tone of 16384 (-6.0 dBFS) at bin 46's centre at the defaults, 990.5 Hz.
constexpr std::int32_t kToneBin = 46;

TEST(CursorReading, AToneOnEveryScaleOfTheSpectrographs) {
  struct Case {
    std::int32_t freqScale;
    std::int32_t ampScale;
    const char* amplitude;  // in the linear ruler's units
  };
  for (const Visualisation v : {Visualisation::Spectrograph, Visualisation::SpectrographAverage}) {
    for (const Case c :
         {Case{1, 1, ", 16.00k"}, Case{2, 8, ", 16.00k"}, Case{3, 32, ", 16.00k"},
          Case{kFreqLog, kAmpSqrt, ""}, Case{1, kAmp100dB, ""}, Case{kFreqLog, kAmp135dB, ""}}) {
      Settings s;
      s.visualisation = v;
      s.freqScale = c.freqScale;
      s.ampScale = c.ampScale;
      const std::string reading = readingAtBin(s, 16384.0, kToneBin);
      const std::string range = c.freqScale == kFreqLog ? "(986.5\u2013994.2)"
                                : c.freqScale == 1      ? "(990.5\u20131012.1)"
                                : c.freqScale == 2      ? "(990.5\u20131001.3)"
                                                        : "(990.5\u2013997.7)";
      EXPECT_EQ(reading, "990.5 Hz " + range + "\nB5 +5 cents\n-6.0 dBFS" + c.amplitude)
          << c.freqScale << " " << c.ampScale;
    }
  }
}

TEST(CursorReading, AWeightingLowersALowTone) {
  Settings s;
  s.ampScale = kAmp100dB;
  const std::string flat = levelLine(readingAtBin(s, 16384.0, 5));
  s.weighting = kWeightingA;
  const std::string weighted = levelLine(readingAtBin(s, 16384.0, 5));
  // 107.7 Hz: A-weighting takes 18.2 dB off.
  EXPECT_EQ(flat, "-6.0 dBFS");
  EXPECT_EQ(weighted, "-24.2 dBFS");
}

TEST(CursorReading, AToneOnTheSpectrograms) {
  for (const std::int32_t ampScale : {2, kAmpSqrt, kAmp100dB, kAmp135dB}) {
    for (const Visualisation v : {Visualisation::SpectrogramH, Visualisation::SpectrogramV}) {
      Settings s;
      s.visualisation = v;
      s.ampScale = ampScale;
      ViewRig rig(oneInput(sim::sine(kToneBin * binWidthHz(s), 16384.0)));
      rig.view.applySettings(s);
      ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
      rig.deliver(4);
      const std::int32_t w = rig.view.plot().width();
      const std::int32_t h = rig.view.plot().height();
      const bool horizontal = v == Visualisation::SpectrogramH;
      // The newest cell of the tone's bin, and the first block's, three blocks older, whose
      // previous half was silence: half the amplitude.
      const auto at = [&](std::int32_t age) {
        return horizontal ? rig.view.cursorReading(w - 2 - age, h - 1 - kToneBin)
                          : rig.view.cursorReading(kToneBin, h - 2 - age);
      };
      EXPECT_EQ(at(0), "990.5 Hz\nB5 +5 cents\n-6.0 dBFS\n0.00 s ago") << ampScale;
      EXPECT_EQ(at(3), "990.5 Hz\nB5 +5 cents\n-12.0 dBFS\n0.07 s ago") << ampScale;
      // Older than anything shown since the plot was painted: no level to read.
      EXPECT_EQ(at(4), "990.5 Hz\nB5 +5 cents");
      // The background column or row left by the scroll.
      EXPECT_EQ(horizontal ? rig.view.cursorReading(w - 1, 100) : rig.view.cursorReading(5, h - 1),
                "");
    }
  }
}

TEST(CursorReading, NothingToReadOnTheStereoVector) {
  Settings s;
  s.visualisation = Visualisation::StereoVector;
  ViewRig rig(oneInput(sim::sine(1000.0, 16384.0)));
  rig.view.applySettings(s);
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(2);
  EXPECT_EQ(rig.view.cursorReading(46, 100), "");
}

TEST(CursorReading, TheSpectrogramsKeepEachCellsOwnLevel) {
  // A tone that stops: the newest cells read silence, the older ones the tone.
  Settings s;
  s.visualisation = Visualisation::SpectrogramV;
  s.ampScale = kAmp100dB;
  ViewRig rig(oneInput(sim::sine(kToneBin * binWidthHz(s), 16384.0)));
  rig.view.applySettings(s);
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(3);
  rig.view.setAmplitudeScale(kAmp135dB);  // later blocks on another scale
  rig.deliver(2);
  const std::int32_t h = rig.view.plot().height();
  EXPECT_EQ(levelLine(rig.view.cursorReading(kToneBin, h - 2)), "-6.0 dBFS");
  EXPECT_EQ(levelLine(rig.view.cursorReading(kToneBin, h - 4)), "-6.0 dBFS");
  // Far from the tone: its leakage reads on the 135 dB scale, below the 100 dB one's floor.
  const std::string far = levelLine(rig.view.cursorReading(kToneBin + 200, h - 2));
  ASSERT_FALSE(far.empty());
  EXPECT_LT(std::stod(far), -100.0) << far;
  EXPECT_EQ(levelLine(rig.view.cursorReading(kToneBin + 200, h - 4)), "below -100 dBFS");
  // A repaint leaves nothing to read.
  rig.view.changeFftSize(12);
  EXPECT_EQ(levelLine(rig.view.cursorReading(kToneBin, h - 2)), "");
}

// Two tones: 16384 at bin 100, 4096 at bin 300 (12 dB lower).
struct TwoTones : ::testing::Test {
  TwoTones()
      : rig(oneInput(sim::sines(
            {{100 * binWidthHz(Settings{}), 16384.0}, {300 * binWidthHz(Settings{}), 4096.0}}))) {
    rig.view.setAmplitudeScale(kAmp100dB);
    EXPECT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
    rig.deliver(4);
  }
  ViewRig rig;
};

TEST_F(TwoTones, MarkerToPeakThenNextPeakAndTheArrows) {
  View& view = rig.view;
  EXPECT_FALSE(view.hasMarkers());
  EXPECT_EQ(view.markersLine(), "");
  view.markerToPeak();
  EXPECT_EQ(view.marker(0), 100);
  EXPECT_EQ(view.markersLine(), "1: 2153.3 Hz -6.0 dBFS");
  view.nextPeak();
  EXPECT_EQ(view.marker(0), 300);
  view.nextPeak();  // the next lower peak is somewhere in the leakage, lower still
  ASSERT_TRUE(view.marker(0));
  EXPECT_NE(*view.marker(0), 300);
  view.markerToPeak();
  view.moveMarker(+1);
  EXPECT_EQ(view.marker(0), 101);
  view.moveMarker(-2);
  EXPECT_EQ(view.marker(0), 99);
  view.moveMarker(-5000);
  EXPECT_EQ(view.marker(0), 0);
  view.clearMarkers();
  EXPECT_FALSE(view.hasMarkers());
}

TEST_F(TwoTones, AClickTakesTheStrongestBinWithinFourPixels) {
  View& view = rig.view;
  view.placeMarker(0, 100 + kMarkerReach);
  EXPECT_EQ(view.marker(0), 100);
  view.placeMarker(1, 300 - kMarkerReach);
  EXPECT_EQ(view.marker(1), 300);
  EXPECT_EQ(view.markersLine(),
            "1: 2153.3 Hz -6.0 dBFS    2: 6460.0 Hz -18.1 dBFS    \u0394f 4306.6 Hz, \u0394dB "
            "-12.0");
  // Five pixels away the tone is out of reach: the strongest there is leakage.
  view.placeMarker(0, 100 + kMarkerReach + 1);
  EXPECT_EQ(view.marker(0), 100 + kMarkerReach + 1 - kMarkerReach);
  // Not on the spectrograms.
  view.clearMarkers();
  view.setVisualisation(Visualisation::SpectrogramH);
  view.placeMarker(0, 100);
  view.markerToPeak();
  EXPECT_FALSE(view.hasMarkers());
}

TEST_F(TwoTones, ThePeakMarkerFollowsTheStrongestBinEveryBlock) {
  View& view = rig.view;
  view.setPeakMarker(true);
  EXPECT_EQ(view.marker(0), 100);
  view.moveMarker(+7);
  EXPECT_EQ(view.marker(0), 107);
  rig.deliver(1);
  EXPECT_EQ(view.marker(0), 100);
  view.setPeakMarker(false);
  view.moveMarker(+7);
  rig.deliver(1);
  EXPECT_EQ(view.marker(0), 107);
}

TEST_F(TwoTones, MarkersAreDrawnOverTheTraceAndGoneWhenCleared) {
  View& view = rig.view;
  const auto markerPixels = [&] {
    int count = 0;
    for (std::int32_t y = 0; y < view.plot().height(); ++y)
      for (std::int32_t x = 0; x < view.plot().width(); ++x)
        count += view.plot().pixel(x, y) == kMarkerColour;
    return count;
  };
  EXPECT_EQ(markerPixels(), 0);
  view.markerToPeak();  // drawn at once over the last block's trace
  const int drawn = markerPixels();
  EXPECT_GT(drawn, 10);
  rig.deliver(1);
  EXPECT_EQ(markerPixels(), drawn);
  view.moveMarker(+50);
  rig.deliver(1);
  EXPECT_EQ(markerPixels(), drawn);  // one triangle, at its new place only
  for (std::int32_t y = 0; y < view.plot().height(); ++y)
    for (std::int32_t x = 90; x < 110; ++x) ASSERT_NE(view.plot().pixel(x, y), kMarkerColour);
  view.clearMarkers();
  EXPECT_EQ(markerPixels(), 0);
  rig.deliver(1);
  EXPECT_EQ(markerPixels(), 0);
}

// Frozen, the markers and the cursor read the spectrum the plot keeps, with the weighting it
// was drawn with, while the input has moved on.
TEST(FrozenReadouts, ReadTheFrozenSpectrum) {
  struct Switched final : SampleSource {
    SourcePtr now = sim::sine(100 * binWidthHz(Settings{}), 16384.0);
    void render(std::int16_t* interleaved, std::int32_t frames, std::int32_t rate) override {
      now->render(interleaved, frames, rate);
    }
  };
  const auto input = std::make_shared<Switched>();
  ViewRig rig(oneInput(input));
  View& view = rig.view;
  view.setAmplitudeScale(kAmp100dB);
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(4);
  view.setFrozen(true);
  const std::int32_t h = view.plot().height();
  const std::string reading = view.cursorReading(100, h / 2);
  EXPECT_NE(reading.find("-6.0 dBFS"), std::string::npos) << reading;

  input->now = sim::sine(300 * binWidthHz(Settings{}), 16384.0);
  rig.deliver(3);
  view.setWeighting(kWeightingA);  // for the next blocks drawn, not the frozen one
  EXPECT_EQ(view.cursorReading(100, h / 2), reading);
  view.markerToPeak();
  EXPECT_EQ(view.marker(0), 100);
  EXPECT_EQ(view.markersLine(), "1: 2153.3 Hz -6.0 dBFS");

  view.setFrozen(false);
  rig.deliver(1);
  view.markerToPeak();
  EXPECT_EQ(view.marker(0), 300);
}

// The markers' line names each reference shown, and says where it was taken otherwise than the
// live spectrum is.
TEST_F(TwoTones, TheMarkersLineNamesTheReferencesShown) {
  View& view = rig.view;
  EXPECT_TRUE(view.storeReference(ReferenceSlot::A));
  EXPECT_EQ(view.markersLine(), "");  // stored, not shown
  view.showReference(ReferenceSlot::A, true);
  EXPECT_EQ(view.markersLine(), "A: FFT 2048, Hanning (same as live)");
  view.markerToPeak();
  EXPECT_EQ(view.markersLine(), "1: 2153.3 Hz -6.0 dBFS\nA: FFT 2048, Hanning (same as live)");
  // Per bin, noise falls 3 dB for each doubling of the size, and rises with the window's noise
  // bandwidth: 1.5 bins for Hanning, 3.77 for the ISO flat-top (10 log(1.5 / 3.77) = -4.0 dB).
  view.changeFftSize(12);  // clears the markers
  EXPECT_EQ(view.markersLine(),
            "A: FFT 2048, Hanning (live: FFT 4096; A's noise per bin reads 3.0 dB higher than "
            "live)");
  view.setWindow(WindowFunction::FlatTop);
  EXPECT_EQ(view.markersLine(),
            "A: FFT 2048, Hanning (live: FFT 4096, Flat-top; A's noise per bin reads 1.0 dB "
            "lower than live)");
  EXPECT_FALSE(view.storeReference(ReferenceSlot::A));                  // no block at this size yet
  EXPECT_EQ(view.reference(ReferenceSlot::A)->metadata.fftSize, 2048);  // A is kept
  view.changeFftSize(10);
  rig.deliver(1);
  EXPECT_TRUE(view.storeReference(ReferenceSlot::B));
  view.showReference(ReferenceSlot::B, true);
  view.changeFftSize(11);
  view.setWeighting(kWeightingA);
  EXPECT_EQ(view.markersLine(),
            "A: FFT 2048, Hanning, zero-weighted (live: Flat-top, A-weighted; A's noise per bin "
            "reads 4.0 dB lower than live)\n"
            "B: FFT 1024, Flat-top, zero-weighted (live: FFT 2048, A-weighted; B's noise per bin "
            "reads 3.0 dB higher than live)");
  view.showReference(ReferenceSlot::A, false);
  view.setReference(ReferenceSlot::B, std::nullopt);
  EXPECT_EQ(view.markersLine(), "");
}

}  // namespace
}  // namespace kestrel
