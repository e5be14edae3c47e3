// SPDX-License-Identifier: GPL-3.0-or-later
// The held peaks as the view draws them: exactly the highest of the engine's own levels per bin
// over the blocks since the hold was switched on, on whichever scale is chosen.
#include "view/held_traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/traces_overlay.h"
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

}  // namespace
}  // namespace kestrel
