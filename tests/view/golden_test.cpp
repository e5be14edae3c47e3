// SPDX-License-Identifier: GPL-3.0-or-later
// Whole displays at the design window size, compared with the pictures in tests/golden: the
// rulers as their controls show them, and plots drawn block by block from the real analyser on a
// simulated input, all through the view the window shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

#include "common/golden.h"
#include "view_fixture.h"

namespace kestrel {
namespace {

using testing::oneInput;
using testing::ViewRig;

TEST(RulerGolden, AmplitudeRulerAtTheDesignHeight) {
  struct Case {
    const char* name;
    std::int32_t ampScale;
  };
  const Case cases[] = {{"amplitude-ruler-x1-linear", 1}, {"amplitude-ruler-100db", 100}};
  for (const Case& c : cases) {
    ViewRig rig(oneInput(sim::silence()));
    rig.view.setAmplitudeScale(c.ampScale);
    const Layout& layout = rig.view.layout();
    ASSERT_EQ(layout.image1.height, 387);
    testing::expectMatchesGolden(
        rig.view.amplitudeRuler().cropped(layout.image1.width, layout.image1.height), c.name);
  }
}

TEST(RulerGolden, FrequencyRulerAtTheDesignWidth) {
  struct Case {
    const char* name;
    std::int32_t freqScale;
  };
  const Case cases[] = {{"frequency-ruler-normal", 1}, {"frequency-ruler-log", kFreqLog}};
  for (const Case& c : cases) {
    ViewRig rig(oneInput(sim::silence()));
    rig.view.setFrequencyScale(c.freqScale);
    const Layout& layout = rig.view.layout();
    ASSERT_EQ(layout.image2.width, 988);
    testing::expectMatchesGolden(
        rig.view.frequencyRuler().cropped(layout.image2.width, layout.image2.height), c.name);
  }
}

// Chooses the visualisation, starts, and runs the given number of blocks through the view.
const Surface& drawBlocks(ViewRig& rig, Visualisation visualisation, int blocks) {
  rig.view.setVisualisation(visualisation);
  EXPECT_EQ(rig.view.levelsPerPixel(), 46);
  EXPECT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(blocks);
  EXPECT_EQ(rig.driver.stats().delivered, blocks);
  return rig.view.plot();
}

// A 1 kHz tone and a quieter one at 5 kHz over a little noise, on the 100 dB scale: peaks at
// x 46 and 232 (21.5 Hz per bin), the long-time average in grey under the last block, smoother
// than its noise floor. The analysed signal is the channel sum, (tones + noise) / 2.
TEST(PlotGolden, SpectrographWithAverageOfTwoTones) {
  ViewRig rig(
      oneInput(sim::stereo(sim::sines({{1000.0, 29000.0}, {5000.0, 3000.0}}), sim::noise(7, 120))));
  rig.view.setAmplitudeScale(kAmp100dB);
  testing::expectMatchesGolden(drawBlocks(rig, Visualisation::SpectrographAverage, 40),
                               "spectrograph-average-1k-5k");
}

// Fifty blocks of the self-test sweep, the newest column at the right, the lowest 387 bins: a
// band rising slowly from 1 kHz (row 340), wider where the sweep lies between two bins. The
// oldest column is white all the way up: the first block's previous half is silence, and the
// sweep's onset in the middle of the window spreads over every bin.
TEST(PlotGolden, HorizontalSpectrogramOfTheSelfTestSweep) {
  ViewRig rig(oneInput(sim::silence()));
  rig.view.setSelfTest(true);
  rig.view.setAmplitudeScale(kAmp100dB);
  testing::expectMatchesGolden(drawBlocks(rig, Visualisation::SpectrogramH, 50),
                               "spectrogram-h-self-test");
}

// A mostly mono 440 Hz tone, the right channel a little weaker and later: a narrow ellipse
// leaning off the vertical through the origin.
TEST(PlotGolden, StereoVectorOfANearlyMonoTone) {
  ViewRig rig(oneInput(
      sim::stereo(sim::sine(440.0, 9000.0), sim::sine(440.0, 6500.0, std::numbers::pi / 6))));
  testing::expectMatchesGolden(drawBlocks(rig, Visualisation::StereoVector, 10),
                               "stereo-vector-440");
}

}  // namespace
}  // namespace kestrel
