// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrograph's mapping of bins and levels onto the plot, its strip-wise erase and redraw,
// its colours, and the display step's choice of visualisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "display/displays.h"

namespace kestrel {
namespace {

constexpr Rgb kRed = rgb(255, 0, 0);
constexpr Rgb kGrey = rgb(128, 128, 128);
constexpr Rgb kBrightGreen = rgb(0, 255, 0);
// What the panel showed before the block: lets a test see what the block did not touch.
constexpr Rgb kUntouched = rgb(10, 20, 30);

Settings settingsFor(std::int32_t freqScale, std::int32_t sampleRate, std::int32_t fftBits) {
  Settings s;
  s.freqScale = freqScale;
  s.sampleRate = sampleRate;
  s.fftBits = fftBits;
  return s;
}

// A block of the given levels (the average too, when given) over silent buffers.
struct TestBlock {
  std::vector<std::int32_t> levels, average;
  std::vector<std::int16_t> silence;
  TestBlock(std::vector<std::int32_t> current, std::vector<std::int32_t> avg = {})
      : levels(std::move(current)),
        average(avg.empty() ? std::vector<std::int32_t>(levels.size(), 0) : std::move(avg)),
        silence(2 * levels.size(), 0) {}
  BlockResult result(PeakScan peaks = {}) const {
    return {silence, silence, peaks, levels, average};
  }
};

TEST(SpectrographTest, BinsLieOnTheFrequencyScale) {
  struct Case {
    std::int32_t freqScale, sampleRate, fftBits, bin, x;
  };
  const Case cases[] = {
      {1, 44100, 11, 0, 0},
      {1, 44100, 11, 1023, 1023},
      {2, 44100, 11, 5, 10},
      {3, 44100, 11, 1023, 3069},  // far right of the panel: clipped when drawn
      // Logarithmic, 128 ln(f / 20 Hz): the lowest bins share the left edge.
      {kFreqLog, 44100, 11, 0, 0},
      {kFreqLog, 44100, 11, 1, 0},
      {kFreqLog, 44100, 11, 2, 0},
      {kFreqLog, 44100, 11, 5, 215},
      {kFreqLog, 44100, 11, 46, 499},
      {kFreqLog, 44100, 11, 1023, 896},
      {kFreqLog, 40960, 11, 3, 140},    // 60 Hz: 128 ln 3
      {kFreqLog, 40960, 11, 10, 294},   // 200 Hz: a decade, 294.7
      {kFreqLog, 48000, 10, 511, 907},  // 23.95 kHz
      // Below 20 Hz a bin lies left of the panel, truncated toward zero.
      {kFreqLog, 8000, 12, 3, -157},  // 5.86 Hz: -157.14
      {kFreqLog, 8000, 12, 10, -3},   // 19.5 Hz: -3.04
  };
  for (const Case& c : cases) {
    EXPECT_EQ(binToX(c.bin, settingsFor(c.freqScale, c.sampleRate, c.fftBits)), c.x)
        << "scale " << c.freqScale << " at " << c.sampleRate << " Hz, FFT 2^" << c.fftBits
        << ", bin " << c.bin;
  }
}

TEST(SpectrographTest, LevelsBecomeRowsWithoutClamping) {
  struct Case {
    std::int32_t level, y;
  };
  // 10 rows at 46 levels per pixel: level 0 on the bottom row, y = 9 - level / 46.
  const Case cases[] = {
      {0, 9}, {45, 9}, {46, 8}, {414, 0}, {459, 0}, {460, -1}, {50'000'000, 9 - 1'086'956},
  };
  const Settings settings = settingsFor(2, 44100, 11);
  std::vector<std::int32_t> levels;
  for (const Case& c : cases) levels.push_back(c.level);
  const auto n = static_cast<std::int32_t>(levels.size());
  std::vector<Point> points(2 * n, Point{-1, -1});

  mapLevelsToPoints(levels, points, n, 10, settings, 46);

  for (std::int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(points[i], (Point{-1, -1})) << "the first half is not written, point " << i;
    EXPECT_EQ(points[n + i], (Point{2 * i, cases[i].y})) << "level " << cases[i].level;
  }
}

// Each strip of 64 bins is erased from its first point's x to its last point's x + 3 (exclusive),
// over the whole height; the trace ends unpainted at the last point.
TEST(SpectrographTest, EachStripErasesFromItsFirstPointToThreePastItsLast) {
  constexpr std::int32_t kN = 128, kH = 6, kW = 220, kRow = 2;
  std::vector<Point> points(kN);
  // A gap between the strips shows that each strip erases only its own columns.
  for (std::int32_t i = 0; i < 64; ++i) points[i] = {i, kRow};
  for (std::int32_t i = 64; i < kN; ++i) points[i] = {100 + (i - 64), kRow};
  Surface plot(kW, kH, kUntouched);
  const Rgb colours[2] = {kBlack, kGrey};

  drawSpectrograph(plot, points, kN, colours, 1);

  for (std::int32_t x = 0; x < kW; ++x) {
    const bool erased = x < 66 || (x >= 100 && x < 166);
    // The line runs from x 0 to 163, the joining segment between the strips included; 163 is
    // its unpainted end point.
    const bool onLine = x < 163;
    for (std::int32_t y = 0; y < kH; ++y) {
      const Rgb expected = (y == kRow && onLine) ? kBlack : erased ? kWhite : kUntouched;
      ASSERT_EQ(plot.pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

// Through the display step: the erased area ends at the last bin's x + 3 on every scale.
TEST(SpectrographTest, NothingRightOfTheLastBinIsErased) {
  struct Case {
    std::int32_t freqScale, fftBits, width, erasedUpTo;
  };
  const Case cases[] = {
      {1, 10, 600, 513},          // 512 bins on a wider panel: 514 .. 599 keep their picture
      {2, 8, 300, 256},           // 128 bins, two pixels each
      {3, 8, 400, 383},           // three pixels each: the strips meet without a gap
      {kFreqLog, 10, 1000, 909},  // 48 kHz: the last bin at x 907
  };
  for (const Case& c : cases) {
    constexpr std::int32_t kH = 5;
    Surface plot(c.width, kH, kUntouched);
    const Settings settings = settingsFor(c.freqScale, 48000, c.fftBits);
    const TestBlock block(std::vector<std::int32_t>(std::size_t{1} << (c.fftBits - 1), 0));

    displayStep(plot, block.result(), settings, 1000);

    for (std::int32_t x = 0; x < c.width; ++x) {
      const Rgb top = plot.pixel(x, 0);
      ASSERT_EQ(top, x <= c.erasedUpTo ? kWhite : kUntouched)
          << "scale " << c.freqScale << ", FFT 2^" << c.fftBits << ", x " << x;
    }
  }
}

TEST(SpectrographTest, AverageIsGreyUnderTheCurrentTrace) {
  constexpr std::int32_t kN = 128, kH = 8;
  std::vector<Point> points(2 * kN);
  // The current trace on row 2 over the first strip and a half, then on the average's row 5.
  for (std::int32_t i = 0; i < kN; ++i) {
    points[i] = {i, i < 96 ? 2 : 5};
    points[kN + i] = {i, 5};
  }
  Surface plot(140, kH, kUntouched);
  const Rgb colours[2] = {kBlack, kGrey};

  drawSpectrograph(plot, points, kN, colours, 2);

  struct Probe {
    std::int32_t x, y;
    Rgb colour;
  };
  const Probe probes[] = {
      {10, 2, kBlack},  {10, 5, kGrey},    // apart: both visible
      {80, 2, kBlack},  {80, 5, kGrey},    // the same in the second strip
      {100, 5, kBlack}, {126, 5, kBlack},  // together: the current trace on top, in both strips
      {64, 5, kGrey},   {63, 5, kGrey},    // the average's joining segment between the strips
      {127, 5, kWhite},                    // the last point is not painted
      {100, 2, kWhite},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(plot.pixel(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
  }
}

// Bins 10 .. 19 lie millions of levels above the top: the line leaves through the top edge and
// comes back where the levels fall.
TEST(SpectrographTest, LevelsAboveTheTopLeaveThroughTheTopEdge) {
  constexpr std::int32_t kH = 20;
  std::vector<std::int32_t> levels(64, 0);
  for (std::int32_t i = 10; i < 20; ++i) levels[i] = 50'000'000;
  const Settings settings = settingsFor(1, 44100, 7);
  Surface plot(80, kH);

  displayStep(plot, TestBlock(levels).result(), settings, 46);

  for (std::int32_t y = 0; y < kH; ++y) {
    EXPECT_EQ(plot.pixel(9, y), kBlack) << "rising out of the panel, row " << y;
    EXPECT_EQ(plot.pixel(20, y), kBlack) << "falling back into it, row " << y;
    for (std::int32_t x = 11; x < 19; ++x) EXPECT_EQ(plot.pixel(x, y), kWhite);
  }
  EXPECT_EQ(plot.pixel(5, kH - 1), kBlack);
  EXPECT_EQ(plot.pixel(40, kH - 1), kBlack);
}

// One block after another on the same panel: red while either channel clips, black again as
// soon as neither does; the average stays grey throughout.
TEST(SpectrographTest, CurrentTraceIsRedWhileEitherChannelClips) {
  struct Block {
    bool clipLeft, clipRight;
    Rgb trace;
  };
  const Block blocks[] = {
      {false, false, kBlack}, {true, false, kRed}, {false, false, kBlack},
      {false, true, kRed},    {true, true, kRed},  {false, false, kBlack},
  };
  constexpr std::int32_t kH = 10;
  Settings settings = settingsFor(1, 44100, 7);
  settings.visualisation = Visualisation::SpectrographAverage;
  // The current trace on row 3, the average on row 7.
  const TestBlock block(std::vector<std::int32_t>(64, 6), std::vector<std::int32_t>(64, 2));
  Surface plot(70, kH);
  for (const Block& b : blocks) {
    PeakScan peaks;
    peaks.clipLeft = b.clipLeft;
    peaks.clipRight = b.clipRight;

    displayStep(plot, block.result(peaks), settings, 1);

    for (std::int32_t x = 0; x < 63; ++x) {
      ASSERT_EQ(plot.pixel(x, 3), b.trace) << "clip " << b.clipLeft << b.clipRight << ", x " << x;
      ASSERT_EQ(plot.pixel(x, 7), kGrey) << "clip " << b.clipLeft << b.clipRight << ", x " << x;
    }
  }
}

// The display step draws what the visualisation names, on the panel's own height and width.
TEST(SpectrographTest, DisplayStepDrawsTheChosenVisualisation) {
  constexpr std::int32_t kW = 600, kH = 300, kN = 64;
  // The current trace on row kH - 3, the average on row kH - 6.
  const TestBlock block(std::vector<std::int32_t>(kN, 2 * 46),
                        std::vector<std::int32_t>(kN, 5 * 46));

  struct Case {
    Visualisation visualisation;
    std::int32_t x, y;
    Rgb colour;
  };
  const Case cases[] = {
      {Visualisation::Spectrograph, 10, kH - 3, kBlack},
      {Visualisation::Spectrograph, 10, kH - 6, kWhite},  // no average
      {Visualisation::SpectrographAverage, 10, kH - 3, kBlack},
      {Visualisation::SpectrographAverage, 10, kH - 6, kGrey},
      {Visualisation::SpectrogramH, kW - 2, kH - 1, horizontalColour(2 * 46)},
      {Visualisation::SpectrogramH, 10, kH - 3, kUntouched},
      {Visualisation::SpectrogramV, 0, kH - 2, verticalColour(2 * 46)},
      {Visualisation::SpectrogramV, 10, kH - 3, kUntouched},
      {Visualisation::StereoVector, 256, 255, kUntouched},  // above the silent trace
      {Visualisation::StereoVector, 100, 100, rgb(0, 128, 0)},
  };
  for (const Case& c : cases) {
    Surface plot(kW, kH, kUntouched);
    Settings settings = settingsFor(1, 44100, 7);
    settings.visualisation = c.visualisation;

    displayStep(plot, block.result(), settings, 46);

    EXPECT_EQ(plot.pixel(c.x, c.y), c.colour)
        << "visualisation " << static_cast<int>(c.visualisation) << " at (" << c.x << ", " << c.y
        << ")";
  }
}

// A block that is not whole strips, a point array too short for its traces, or levels that do
// not fit behind the first point would read or write past an array: the program stops instead.
TEST(SpectrographDeathTest, BrokenPreconditionsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Surface plot(10, 10);
  const std::vector<Point> points(100);
  const Rgb colours[2] = {kBlack, kGrey};
  EXPECT_DEATH(drawSpectrograph(plot, points, 100, colours, 1), "precondition failed.*kStrip");
  EXPECT_DEATH(drawSpectrograph(plot, points, 64, colours, 2), "precondition failed.*traces");
  const std::vector<std::int32_t> levels(64, 0);
  std::vector<Point> room(100);
  EXPECT_DEATH(mapLevelsToPoints(levels, room, 64, 10, Settings{}, 46),
               "precondition failed.*first");
  mapLevelsToPoints(levels, room, 36, 10, Settings{}, 46);  // exactly fits
  EXPECT_EQ(room[99], (Point{63, 9}));
}

}  // namespace
}  // namespace kestrel
