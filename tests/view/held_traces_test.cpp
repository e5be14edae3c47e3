// SPDX-License-Identifier: GPL-3.0-or-later
// The held peaks as the view draws them: exactly the highest of the engine's own levels per bin
// over the blocks since the hold was switched on, on whichever scale is chosen.
#include "view/held_traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "display/traces_overlay.h"
#include "export/spectrum_levels.h"
#include "view_fixture.h"

namespace kestrel {
namespace {

using testing::oneInput;
using testing::ViewRig;

TEST(HeldTraces, TheHoldIsTheHighestLevelOfEveryBin) {
  for (const std::int32_t scale : {2, kAmp100dB}) {
    SCOPED_TRACE(scale);
    ViewRig rig(oneInput(sim::noise(7, 6000)));
    rig.view.setAmplitudeScale(scale);
    rig.view.setPeakHold(true);
    ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
    const std::int32_t bins = rig.view.settings().fftSize() / 2;
    std::vector<std::int32_t> highest(static_cast<std::size_t>(bins), 0);
    for (int block = 0; block < 8; ++block) {
      rig.deliver(1);
      const auto& levels = rig.analyser->work().binLevels;
      for (std::size_t i = 0; i < highest.size(); ++i) highest[i] = std::max(highest[i], levels[i]);
    }
    rig.analyser->stop();

    // The hold's line drawn alone from the highest levels, where the step draws it.
    const Surface& plot = rig.view.plot();
    std::vector<Point> points(highest.size());
    mapLevelsToPoints(highest, points, 0, plot.height(), rig.view.settings(),
                      rig.view.levelsPerPixel());
    Surface alone(plot.width(), plot.height());
    const OverlayTrace hold[] = {{points, kHoldColour}};
    drawOverlayTraces(alone, hold, 0, points.back().x + 3, nullptr);
    int held = 0;
    int differing = 0;
    for (std::int32_t y = 0; y < plot.height(); ++y) {
      for (std::int32_t x = 0; x < plot.width(); ++x) {
        held += alone.pixel(x, y) == kHoldColour;
        differing += (plot.pixel(x, y) == kHoldColour) != (alone.pixel(x, y) == kHoldColour);
      }
    }
    EXPECT_GT(held, bins);
    EXPECT_EQ(differing, 0);
  }
}

// The view maps the held points between blocks, again only where a power rose: after many
// blocks they are the points of the highest powers mapped at once, on every scale.
TEST(HeldTraces, PointsMappedAsPowersRiseAreThoseOfTheHighestMappedAtOnce) {
  Settings settings;
  const std::int32_t bins = settings.fftSize() / 2;
  std::mt19937 random(5);
  std::uniform_int_distribution<std::int32_t> part(-3000, 3000);
  std::vector<ComplexInt> output(static_cast<std::size_t>(settings.fftSize()));
  std::vector<ComplexInt> highest(output.size(), ComplexInt{0, 0});
  for (const std::int32_t scale : {1, 8, kAmp100dB, kAmp135dB}) {
    SCOPED_TRACE(scale);
    settings.ampScale = scale;
    HeldTraces stepwise;
    stepwise.setHold(true);
    std::fill(highest.begin(), highest.end(), ComplexInt{0, 0});
    for (int block = 0; block < 40; ++block) {
      for (std::int32_t i = 0; i < bins; ++i) {
        const auto bin = static_cast<std::size_t>(i);
        output[bin] = {part(random) >> (block % 8), part(random) >> (block % 8)};
        if (binPowerOf(output[bin], i, settings) > binPowerOf(highest[bin], i, settings))
          highest[bin] = output[bin];
      }
      stepwise.takeBlock(output, bins, settings);
      (void)stepwise.overlays(settings, 387, 46);
    }
    HeldTraces atOnce;
    atOnce.setHold(true);
    atOnce.takeBlock(highest, bins, settings);
    const std::span<const Point> a = stepwise.overlays(settings, 387, 46)[0].points;
    const std::span<const Point> b = atOnce.overlays(settings, 387, 46)[0].points;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  }
}

// More rises between two mappings than there is room to note, and a reset between them, still
// end in the points of the highest powers.
TEST(HeldTraces, ManyRisesBetweenMappingsAndAResetMapAgainInFull) {
  Settings settings;
  settings.fftBits = 13;
  settings.ampScale = kAmp135dB;
  const std::int32_t bins = settings.fftSize() / 2;
  std::vector<ComplexInt> output(static_cast<std::size_t>(settings.fftSize()));
  // Bins below `below` at the amplitude, the rest silent.
  const auto fill = [&](std::int32_t amplitude, std::int32_t below = 1 << 30) {
    for (std::int32_t i = 0; i < bins; ++i)
      output[static_cast<std::size_t>(i)] =
          i < below ? ComplexInt{amplitude + i % 7, amplitude / 3} : ComplexInt{0, 0};
  };
  const auto pointsOf = [&](HeldTraces& traces) {
    const std::span<const Point> p = traces.overlays(settings, 387, 46)[0].points;
    return std::vector<Point>(p.begin(), p.end());
  };
  const auto mappedAtOnce = [&] {
    HeldTraces once;
    once.setHold(true);
    once.takeBlock(output, bins, settings);
    return pointsOf(once);
  };
  HeldTraces hold;
  hold.setHold(true);
  fill(100);
  hold.takeBlock(output, bins, settings);
  (void)pointsOf(hold);
  // The lower half rises twice, filling the notes; then every bin rises. No mapping between.
  for (const std::int32_t amplitude : {200, 300}) {
    fill(amplitude, bins / 2);
    hold.takeBlock(output, bins, settings);
  }
  fill(400);
  hold.takeBlock(output, bins, settings);
  EXPECT_EQ(pointsOf(hold), mappedAtOnce());
  fill(500);
  hold.takeBlock(output, bins, settings);  // noted, then forgotten by the reset
  hold.resetHold();
  fill(50);
  hold.takeBlock(output, bins, settings);
  EXPECT_EQ(pointsOf(hold), mappedAtOnce());
}

}  // namespace
}  // namespace kestrel
