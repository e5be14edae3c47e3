// SPDX-License-Identifier: GPL-3.0-or-later
// A menu item's choice runs its command and is held by the settings afterwards.
#include "view/choices.h"

#include <gtest/gtest.h>

#include "view/view_fixture.h"

namespace kestrel {
namespace {

using testing::ViewRig;

TEST(Choices, ChoosingAValueHoldsItAndOnlyIt) {
  ViewRig rig({});
  const Choice choices[] = {ampScaleChoice(kAmp135dB),
                            weightingChoice(kWeightingA),
                            freqScaleChoice(kFreqLog),
                            visualisationChoice(Visualisation::SpectrographAverage),
                            sampleRateChoice(8000),
                            fftBitsChoice(12),
                            windowChoice(WindowFunction::FlatTop)};
  for (const Choice& c : choices) {
    ASSERT_FALSE(isChosen(rig.view.settings(), c));
    choose(rig.view, c);
    EXPECT_TRUE(isChosen(rig.view.settings(), c));
    EXPECT_EQ(heldChoice(rig.view.settings(), c.kind), c);
  }
  Settings wanted;
  wanted.ampScale = kAmp135dB;
  wanted.weighting = kWeightingA;
  wanted.freqScale = kFreqLog;
  wanted.visualisation = Visualisation::SpectrographAverage;
  wanted.sampleRate = 8000;
  wanted.fftBits = 12;
  wanted.window = WindowFunction::FlatTop;
  EXPECT_EQ(rig.view.settings(), wanted);
}

TEST(Choices, AChoiceHasTheCommandsEffects) {
  // A spectrogram sets the normal frequency scale, as its command does.
  ViewRig rig({});
  choose(rig.view, freqScaleChoice(3));
  choose(rig.view, visualisationChoice(Visualisation::SpectrogramH));
  EXPECT_TRUE(isChosen(rig.view.settings(), freqScaleChoice(1)));
  EXPECT_FALSE(rig.view.frequencyScalesEnabled());
}

}  // namespace
}  // namespace kestrel
