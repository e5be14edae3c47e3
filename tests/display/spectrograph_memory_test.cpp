// SPDX-License-Identifier: GPL-3.0-or-later
// Erasing only the rows the last step drew gives the very picture that erasing whole strips
// gives: random blocks on every visualisation and frequency scale, with resizes, repaints and
// visualisation changes in between, compared pixel for pixel after every block; whatever else
// paints the plot between blocks; and what a step draws after its traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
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

TEST(SpectrographMemory, SamePictureAsWholeStripErases) {
  std::mt19937 random(31337);
  auto work = std::make_unique<PlotWork>();
  Surface remembered(948, 387), reference(948, 387);
  Settings settings;
  settings.fftBits = 10;
  std::int32_t levelsPerPixel = 46;
  const Visualisation all[] = {Visualisation::Spectrograph, Visualisation::SpectrographAverage,
                               Visualisation::SpectrogramH, Visualisation::SpectrogramV,
                               Visualisation::StereoVector};
  std::vector<std::int32_t> levels, average;
  std::vector<std::int16_t> previous, current;
  for (int blockIndex = 0; blockIndex < 1500; ++blockIndex) {
    // Now and then what a command does to the plot between blocks.
    const unsigned event = random() % 40;
    if (event == 0) {  // a visualisation chosen: the panel's colour, repainted
      settings.visualisation = all[random() % 5];
      const Rgb colour = isSpectrograph(settings.visualisation) ? kWhite : kBlack;
      for (Surface* s : {&remembered, &reference}) {
        s->setBackground(colour);
        s->repaint();
      }
    } else if (event == 1) {  // a resize keeps the top-left corner
      const std::int32_t width = 100 + static_cast<std::int32_t>(random() % 1100);
      const std::int32_t height = 40 + static_cast<std::int32_t>(random() % 700);
      remembered.resize(width, height);
      reference.resize(width, height);
      levelsPerPixel = std::max(1, static_cast<std::int32_t>(18022.4 / height));
    } else if (event == 2) {  // frequency scale or FFT size: repainted
      const std::int32_t scales[] = {1, 2, 3, kFreqLog};
      settings.freqScale = isSpectrogram(settings.visualisation) ? 1 : scales[random() % 4];
      settings.fftBits = 10 + static_cast<std::int32_t>(random() % 3);
      settings.sampleRate = (random() % 2) ? 48000 : 8000;
      remembered.repaint();
      reference.repaint();
    }

    // A block: quiet, loud, noisy or beyond the top, sometimes clipped.
    const std::int32_t n = settings.blockFrames();
    levels.resize(static_cast<std::size_t>(n));
    average.resize(static_cast<std::size_t>(n));
    const std::int32_t spread = 1 + static_cast<std::int32_t>(random() % 30000);
    const std::int32_t base = static_cast<std::int32_t>(random() % 20000);
    for (std::int32_t i = 0; i < n; ++i) {
      levels[static_cast<std::size_t>(i)] = base + static_cast<std::int32_t>(random() % spread);
      average[static_cast<std::size_t>(i)] = base / 2 + static_cast<std::int32_t>(random() % 500);
    }
    if (random() % 10 == 0) std::fill(levels.begin(), levels.end(), 0);
    previous = current;
    current.resize(2 * static_cast<std::size_t>(n));
    for (auto& sample : current) sample = static_cast<std::int16_t>(random());
    if (previous.size() != current.size()) previous = current;
    PeakScan peaks;
    peaks.clipLeft = random() % 8 == 0;
    const BlockResult block{previous, current, peaks, levels, average};

    displayStep(remembered, block, settings, levelsPerPixel, *work);
    displayStep(reference, block, settings, levelsPerPixel);
    ASSERT_TRUE(samePixels(remembered, reference))
        << "block " << blockIndex << ", visualisation " << static_cast<int>(settings.visualisation)
        << ", frequency scale " << settings.freqScale << ", " << remembered.width() << " x "
        << remembered.height();
  }
}

// Two blocks of 512 bins whose traces lie in the upper half of a 600 x 200 plot at 100 levels per
// row, and what a step draws of them.
struct TwoBlocks {
  TwoBlocks() {
    std::mt19937 random(7);
    for (auto* levels : {&first, &second}) {
      levels->resize(kBins);
      for (auto& level : *levels) level = 10000 + static_cast<std::int32_t>(random() % 9000);
    }
    frames.assign(2 * kBins, 0);
  }
  BlockResult block(const std::vector<std::int32_t>& levels) const {
    return {frames, frames, PeakScan{}, levels, levels};
  }

  static constexpr std::size_t kBins = 512;
  std::vector<std::int32_t> first, second;
  std::vector<std::int16_t> frames;
};

// Something other than the display step paints the plot between two blocks, and nobody tells the
// step: its record of the first block's traces no longer says where everything not white is, and
// the second block must not trust it.
TEST(SpectrographMemory, AnyOtherPaintBetweenBlocksIsNoticed) {
  struct Case {
    const char* what;
    std::function<void(Surface&)> paint;
  };
  const Case cases[] = {
      {"scrolled up", [](Surface& s) { s.scroll(0, -40); }},
      {"scrolled down and left", [](Surface& s) { s.scroll(-5, 30); }},
      {"repainted black",
       [](Surface& s) {
         s.setBackground(kBlack);
         s.repaint();
         s.setBackground(kWhite);
       }},
      {"resized away and back in another colour",
       [](Surface& s) {
         s.setBackground(kBlack);
         s.resize(100, 50);
         s.resize(600, 200);
         s.setBackground(kWhite);
       }},
      {"a rectangle", [](Surface& s) { s.fillRect(100, 150, 300, 190, Brush{kBlack}); }},
      {"a pixel", [](Surface& s) { s.setPixel(130, 195, kBlack); }},
      {"a line",
       [](Surface& s) {
         s.moveTo(0, 199);
         s.lineTo(500, 120, Pen{kBlack, 0});
       }},
      {"a polyline",
       [](Surface& s) {
         const Point points[] = {{10, 190}, {200, 150}, {400, 190}};
         s.polyline(points, 3, Pen{kBlack, 0});
       }},
      {"text", [](Surface& s) { s.textOut(400, 170, "20kHz", TextAlign::RightTop); }},
      {"pixels written by hand", [](Surface& s) { s.writablePixels()[180 * 600 + 250] = kBlack; }},
  };
  const TwoBlocks blocks;
  Settings settings;
  settings.fftBits = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto work = std::make_unique<PlotWork>();
    Surface remembered(600, 200), reference(600, 200);
    displayStep(remembered, blocks.block(blocks.first), settings, 100, *work);
    displayStep(reference, blocks.block(blocks.first), settings, 100);
    c.paint(remembered);
    c.paint(reference);
    ASSERT_TRUE(samePixels(remembered, reference));
    displayStep(remembered, blocks.block(blocks.second), settings, 100, *work);
    displayStep(reference, blocks.block(blocks.second), settings, 100);
    EXPECT_TRUE(samePixels(remembered, reference));
  }
}

// What a step draws after its traces (here a marker line, a held-peak trace and a label's box),
// recorded in the same record, is erased with the traces by the next step: the picture is the
// one whole strips give, while the marker moves and the held peaks rise.
TEST(SpectrographMemory, WhatIsDrawnAfterTheTracesIsErasedWithThem) {
  const TwoBlocks blocks;
  Settings settings;
  settings.fftBits = 10;
  std::array<Point, TwoBlocks::kBins> points;
  std::array<Point, TwoBlocks::kBins> held;
  Surface remembered(600, 200), reference(600, 200);
  PlotRecord record;
  for (std::int32_t step = 0; step < 6; ++step) {
    const std::vector<std::int32_t>& levels = step % 2 == 0 ? blocks.first : blocks.second;
    mapLevelsToPoints(levels, points, 0, 200, settings, 100);
    for (std::size_t i = 0; i < held.size(); ++i) held[i] = {points[i].x, points[i].y - 10 * step};
    const std::int32_t markerX = 50 + 70 * step;
    const Rect label{markerX + 2, 5 + 10 * step, markerX + 40, 15 + 10 * step};
    const Point marker[] = {{markerX, 0}, {markerX, 200}};
    const Rgb colours[2] = {kBlack, kBlack};
    auto drawExtras = [&](Surface& plot) {
      plot.polyline(held.data(), held.size(), Pen{rgb(0, 0, 255), 0});
      plot.polyline(marker, 2, Pen{rgb(255, 0, 0), 0});
      plot.fillRect(label.left, label.top, label.right, label.bottom, Brush{rgb(255, 255, 0)});
    };

    record.begin(remembered);
    drawSpectrograph(remembered, points, TwoBlocks::kBins, colours, 1, record);
    drawExtras(remembered);
    record.addPolyline(held.data(), held.size());
    record.addPolyline(marker, 2);
    record.addRect(label);
    record.end(remembered);

    drawSpectrograph(reference, points, TwoBlocks::kBins, colours, 1);
    drawExtras(reference);
    EXPECT_TRUE(samePixels(remembered, reference)) << "step " << step;
  }
}

}  // namespace
}  // namespace kestrel
