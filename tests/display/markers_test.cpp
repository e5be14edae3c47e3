// SPDX-License-Identifier: GPL-3.0-or-later
// Markers on the spectrograph: drawn after the traces, in their own colour, and erased with the
// traces by the next step, so that the plot is always what a fresh plot would show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "display/displays.h"

namespace kestrel {
namespace {

bool samePixels(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.pixels(), b.pixels(),
                     static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()) *
                         sizeof(std::uint32_t)) == 0;
}

int countColour(const Surface& s, Rgb colour) {
  int count = 0;
  for (std::int32_t y = 0; y < s.height(); ++y)
    for (std::int32_t x = 0; x < s.width(); ++x) count += s.pixel(x, y) == colour;
  return count;
}

struct Block {
  std::vector<std::int32_t> levels, average;
  std::vector<std::int16_t> frames;
  BlockResult result() const { return {frames, frames, PeakScan{}, levels, average}; }
};

Block randomBlock(std::mt19937& random, std::int32_t bins) {
  Block b;
  const auto n = static_cast<std::size_t>(bins);
  b.levels.resize(n);
  b.average.resize(n);
  b.frames.assign(2 * n, 0);
  // A few tall peaks over a low floor, so the markers move far between blocks.
  for (std::size_t i = 0; i < n; ++i) {
    b.levels[i] = static_cast<std::int32_t>(random() % 2000);
    b.average[i] = static_cast<std::int32_t>(random() % 3000);
  }
  for (int p = 0; p < 3; ++p) b.levels[random() % n] = static_cast<std::int32_t>(random() % 20000);
  return b;
}

// What a fresh white plot shows after one step with these markers.
Surface freshPicture(std::int32_t width, std::int32_t height, const Block& block,
                     const Settings& settings, std::int32_t levelsPerPixel,
                     std::span<const PlotMarker> markers) {
  Surface fresh(width, height);
  auto work = std::make_unique<PlotWork>();
  displayStep(fresh, block.result(), settings, levelsPerPixel, *work, {}, markers);
  return fresh;
}

TEST(Markers, ErasedWithTheTracesSoNoStaleTriangleIsLeft) {
  std::mt19937 random(2024);
  auto work = std::make_unique<PlotWork>();
  Surface plot(948, 387);
  const std::int32_t levelsPerPixel = 46;
  Settings settings;
  int drawnPixels = 0;
  for (int step = 0; step < 300; ++step) {
    if (step % 50 == 0) {  // another scale or size: the plot repainted, as the view does
      const std::int32_t scales[] = {1, 2, 3, kFreqLog};
      settings.freqScale = scales[random() % 4];
      settings.fftBits = 10 + static_cast<std::int32_t>(random() % 3);
      settings.visualisation =
          random() % 2 ? Visualisation::Spectrograph : Visualisation::SpectrographAverage;
      plot.repaint();
    }
    const std::int32_t bins = settings.fftSize() / 2;
    const Block block = randomBlock(random, bins);
    // Markers on the block's strongest bin and anywhere, the last bin included now and then.
    std::int32_t peak = 0;
    for (std::int32_t i = 0; i < bins; ++i)
      if (block.levels[static_cast<std::size_t>(i)] > block.levels[static_cast<std::size_t>(peak)])
        peak = i;
    const PlotMarker markers[2] = {
        {peak, 1}, {step % 7 == 0 ? bins - 1 : static_cast<std::int32_t>(random() % bins), 2}};
    const std::size_t count = step % 5 == 0 ? 0 : step % 3 == 0 ? 1 : 2;
    const std::span<const PlotMarker> shown(markers, count);
    displayStep(plot, block.result(), settings, levelsPerPixel, *work, {}, shown);
    ASSERT_TRUE(samePixels(
        plot, freshPicture(plot.width(), plot.height(), block, settings, levelsPerPixel, shown)))
        << "step " << step;
    drawnPixels += countColour(plot, kMarkerColour);
    if (count == 0) {
      ASSERT_EQ(countColour(plot, kMarkerColour), 0) << "step " << step;
    }

    if (step % 4 == 1) {  // moved between blocks: drawn again over the same traces
      const PlotMarker moved[1] = {{static_cast<std::int32_t>(random() % bins), 1}};
      ASSERT_TRUE(redrawMarkers(plot, *work, {}, moved));
      ASSERT_TRUE(samePixels(
          plot, freshPicture(plot.width(), plot.height(), block, settings, levelsPerPixel, moved)))
          << "step " << step;
    }
  }
  EXPECT_GT(drawnPixels, 1000);
}

TEST(Markers, ATriangleAndItsNumberOverTheTracePoint) {
  Settings settings;
  settings.fftBits = 10;
  const Block block{std::vector<std::int32_t>(512, 0), std::vector<std::int32_t>(512, 0),
                    std::vector<std::int16_t>(1024, 0)};
  Surface plot(600, 200);
  auto work = std::make_unique<PlotWork>();
  const PlotMarker marker[1] = {{100, 2}};
  displayStep(plot, block.result(), settings, 32, *work, {}, marker);
  // The trace lies on the bottom row; the apex two rows above it, widening upwards.
  const std::int32_t apex = 199 - 2;
  EXPECT_EQ(plot.pixel(100, apex), kMarkerColour);
  EXPECT_EQ(plot.pixel(99, apex), kWhite);
  EXPECT_EQ(plot.pixel(97, apex - 3), kMarkerColour);
  EXPECT_EQ(plot.pixel(103, apex - 3), kMarkerColour);
  EXPECT_EQ(plot.pixel(96, apex - 3), kWhite);
  // Only inside the marker's box, and some of it is the number above the triangle.
  const Rect box = markerBox({100, 199}, 2);
  int above = 0;
  for (std::int32_t y = 0; y < plot.height(); ++y) {
    for (std::int32_t x = 0; x < plot.width(); ++x) {
      if (plot.pixel(x, y) != kMarkerColour) continue;
      EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom)
          << x << "," << y;
      above += y < apex - 4;
    }
  }
  EXPECT_GT(above, 5);
  // A trace at the top: the marker stays under the top edge, its number whole.
  Block loud = block;
  loud.levels[100] = 1'000'000;
  displayStep(plot, loud.result(), settings, 32, *work, {}, marker);
  EXPECT_EQ(markerBox({100, -5000}, 2).top, 0);
  EXPECT_GT(countColour(plot, kMarkerColour), 20);
}

TEST(Markers, NoneDrawnOffTheSpectrographsOrWithoutAStep) {
  Settings settings;
  settings.fftBits = 10;
  settings.visualisation = Visualisation::SpectrogramV;
  std::mt19937 random(7);
  const Block block = randomBlock(random, 512);
  Surface plot(600, 200, kBlack);
  auto work = std::make_unique<PlotWork>();
  const PlotMarker marker[1] = {{100, 1}};
  displayStep(plot, block.result(), settings, 32, *work, {}, marker);
  EXPECT_EQ(countColour(plot, kMarkerColour), 0);
  EXPECT_FALSE(redrawMarkers(plot, *work, {}, marker));
  // After a repaint the last traces are no longer there to draw over.
  settings.visualisation = Visualisation::Spectrograph;
  plot.setBackground(kWhite);
  plot.repaint();
  displayStep(plot, block.result(), settings, 32, *work, {}, {});
  EXPECT_TRUE(redrawMarkers(plot, *work, {}, marker));
  plot.repaint();
  EXPECT_FALSE(redrawMarkers(plot, *work, {}, marker));
  EXPECT_EQ(countColour(plot, kMarkerColour), 0);
}

}  // namespace
}  // namespace kestrel
