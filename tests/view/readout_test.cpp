// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor readout and the markers: columns against the frequency ruler's ticks, the bins and
// levels read off tones through the simulated input, and the marker commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace kestrel
