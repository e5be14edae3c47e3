// SPDX-License-Identifier: GPL-3.0-or-later
// The view: every command's effects on the settings and on what the window shows, the rules
// between the visualisations and the frequency scales, the resize, and one block drawn.
#include "view/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace kestrel {
namespace {

using testing::oneInput;
using testing::ViewRig;

// Draws one block onto the plot as the analyser would, whatever the visualisation: something on
// it that only a repaint clears.
void drawABlock(View& view) {
  const auto n = static_cast<std::size_t>(view.settings().blockFrames());
  const std::vector<std::int32_t> levels(n, 5000);
  std::vector<std::int16_t> frames(2 * n);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i] = static_cast<std::int16_t>(i % 2 == 0 ? 3000 + 10 * (i % 100) : -3000);
  }
  view.displayStep({frames, frames, PeakScan{}, levels, levels});
}

bool samePixels(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (std::int32_t y = 0; y < a.height(); ++y)
    for (std::int32_t x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

bool allOf(const Surface& s, Rgb colour) {
  for (std::int32_t y = 0; y < s.height(); ++y)
    for (std::int32_t x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != colour) return false;
  return true;
}

Rect boundingBox(std::span<const Rect> parts) {
  Rect box = parts.empty() ? Rect{} : parts.front();
  for (const Rect& r : parts) {
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  }
  return box;
}

// What a command did besides changing its setting.
struct Effects {
  bool amplitudeRuler = false;  // redrawn
  bool frequencyRuler = false;  // redrawn
  bool plotRepainted = false;   // cleared to the panel's colour
  bool averageRestarted = false;
  friend bool operator==(const Effects&, const Effects&) = default;
};

std::string describe(const Effects& e) {
  return std::string("amplitude ruler ") + (e.amplitudeRuler ? "redrawn" : "kept") +
         ", frequency ruler " + (e.frequencyRuler ? "redrawn" : "kept") + ", plot " +
         (e.plotRepainted ? "repainted" : "kept") + ", average " +
         (e.averageRestarted ? "restarted" : "running");
}

// An average that runs, as after a capture: one block handled, then Stop.
void runOneBlock(ViewRig& rig) {
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(1);
  rig.analyser->stop();
  rig.pump();  // the buffers Stop waited for, handled as after Stop
  ASSERT_NE(rig.analyser->analysis().average.avgCount, -5);
}

// Runs the command on a view whose average is running and whose plot shows a block.
Effects effectsOf(ViewRig& rig, const std::function<void(View&)>& command) {
  View& view = rig.view;
  runOneBlock(rig);
  drawABlock(view);
  const Surface shown = view.plot().cropped(view.plot().width(), view.plot().height());
  EXPECT_FALSE(allOf(shown, view.panelColour()));
  (void)view.amplitudeRuler().takeChanged();
  (void)view.frequencyRuler().takeChanged();
  (void)view.takePlotChanges();

  command(view);

  Effects e;
  e.amplitudeRuler = !view.amplitudeRuler().takeChanged().empty();
  e.frequencyRuler = !view.frequencyRuler().takeChanged().empty();
  const Rect plotChanged = boundingBox(view.takePlotChanges());
  e.plotRepainted = allOf(view.plot(), view.panelColour());
  if (e.plotRepainted) {
    EXPECT_EQ(plotChanged, (Rect{0, 0, view.plot().width(), view.plot().height()}));
  } else {
    EXPECT_TRUE(samePixels(view.plot(), shown));
  }
  e.averageRestarted = rig.analyser->analysis().average.avgCount == -5;
  return e;
}

TEST(ViewCommands, EachCommandChangesItsSettingAndRedrawsWhatShowsIt) {
  struct Case {
    const char* what;
    std::function<void(View&)> command;
    std::function<bool(const Settings&)> setting;
    Effects effects;
    Rgb panel;
  };
  const Case cases[] = {
      {"amplitude scale",
       [](View& v) { v.setAmplitudeScale(kAmp100dB); },
       [](const Settings& s) { return s.ampScale == kAmp100dB; },
       {true, false, false, false},
       kWhite},
      {"weighting",
       [](View& v) { v.setWeighting(kWeightingA); },
       [](const Settings& s) { return s.weighting == kWeightingA; },
       {false, false, false, false},
       kWhite},
      {"frequency scale",
       [](View& v) { v.setFrequencyScale(kFreqLog); },
       [](const Settings& s) { return s.freqScale == kFreqLog; },
       {true, true, true, false},
       kWhite},
      {"spectrograph with average",
       [](View& v) { v.setVisualisation(Visualisation::SpectrographAverage); },
       [](const Settings& s) { return s.visualisation == Visualisation::SpectrographAverage; },
       {true, true, true, false},
       kWhite},
      {"horizontal spectrogram",
       [](View& v) { v.setVisualisation(Visualisation::SpectrogramH); },
       [](const Settings& s) { return s.visualisation == Visualisation::SpectrogramH; },
       {true, true, true, false},
       kBlack},
      {"vertical spectrogram",
       [](View& v) { v.setVisualisation(Visualisation::SpectrogramV); },
       [](const Settings& s) { return s.visualisation == Visualisation::SpectrogramV; },
       {true, true, true, false},
       kBlack},
      {"stereo vector",
       [](View& v) { v.setVisualisation(Visualisation::StereoVector); },
       [](const Settings& s) { return s.visualisation == Visualisation::StereoVector; },
       {true, true, true, false},
       kBlack},
      {"sample rate",
       [](View& v) { v.setSampleRate(48000); },
       [](const Settings& s) { return s.sampleRate == 48000; },
       {true, true, false, false},
       kWhite},
      {"channel",
       [](View& v) { v.setChannel(ChannelMode::Diff); },
       [](const Settings& s) { return s.channelMode == ChannelMode::Diff; },
       {false, false, false, false},
       kWhite},
      {"FFT size",
       [](View& v) { v.changeFftSize(12); },
       [](const Settings& s) { return s.fftBits == 12 && s.fftSize() == 4096; },
       {true, true, true, true},
       kWhite},
      {"window",
       [](View& v) { v.setWindow(WindowFunction::KaiserBessel); },
       [](const Settings& s) { return s.window == WindowFunction::KaiserBessel; },
       {false, false, false, true},
       kWhite},
      {"self-test",
       [](View& v) { v.setSelfTest(true); },
       [](const Settings& s) { return s.selfTest; },
       {false, false, false, false},
       kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRig rig(oneInput(sim::silence()));
    EXPECT_FALSE(c.setting(rig.view.settings())) << "the default already";
    // Choosing the item already chosen repeats every step.
    for (int time = 0; time < 2; ++time) {
      const Effects e = effectsOf(rig, c.command);
      EXPECT_EQ(e, c.effects) << describe(e) << " (time " << time + 1 << ")";
      EXPECT_TRUE(c.setting(rig.view.settings()));
      EXPECT_EQ(rig.view.panelColour(), c.panel);
    }
  }
}

TEST(ViewCommands, StartsWithTheDefaultsShownOnAWhitePanel) {
  ViewRig rig(oneInput(sim::silence()));
  EXPECT_EQ(rig.view.settings(), Settings{});
  EXPECT_EQ(rig.view.panelColour(), kWhite);
  EXPECT_TRUE(rig.view.frequencyScalesEnabled());
  EXPECT_EQ(rig.view.bandwidthLabel(), "(Approx 22Hz bandwidth per FFT-bin)");
  EXPECT_EQ(rig.view.clipLeft(), kButtonFace);
  EXPECT_EQ(rig.view.clipRight(), kButtonFace);
}

// A spectrogram shows one pixel per bin: choosing one while "Logarithmic" is chosen moves the
// scale to normal and greys the other three; a spectrograph enables them again but leaves the
// scale normal. The stereo vector changes neither.
TEST(ViewCommands, SpectrogramsForceTheNormalScaleAndDisableTheOthers) {
  for (Visualisation spectrogram : {Visualisation::SpectrogramH, Visualisation::SpectrogramV}) {
    ViewRig rig(oneInput(sim::silence()));
    View& view = rig.view;
    view.setFrequencyScale(kFreqLog);
    view.setVisualisation(spectrogram);
    EXPECT_EQ(view.settings().freqScale, 1);
    EXPECT_FALSE(view.frequencyScalesEnabled());
    view.setVisualisation(Visualisation::StereoVector);
    EXPECT_FALSE(view.frequencyScalesEnabled());
    view.setVisualisation(Visualisation::Spectrograph);
    EXPECT_TRUE(view.frequencyScalesEnabled());
    EXPECT_EQ(view.settings().freqScale, 1);
    view.setVisualisation(Visualisation::StereoVector);
    EXPECT_TRUE(view.frequencyScalesEnabled());
  }
}

TEST(ViewCommands, FftSizeKeepsTheChosenWindowAndTheLabelFollows) {
  ViewRig rig(oneInput(sim::silence()));
  rig.view.setWindow(WindowFunction::FlatTop);
  rig.view.changeFftSize(10);
  // The flat-top's peak at the middle of the new length.
  EXPECT_EQ(rig.analyser->analysis().windowTable()[512], 152012);
  EXPECT_EQ(rig.analyser->analysis().fftEngine().size(), 1024);
  EXPECT_EQ(rig.view.bandwidthLabel(), "(Approx 43Hz bandwidth per FFT-bin)");
  rig.view.setSampleRate(8000);
  EXPECT_EQ(rig.view.bandwidthLabel(), "(Approx 8Hz bandwidth per FFT-bin)");
}

TEST(ViewCommands, ApplyingSettingsEndsInTheSameStateAsTheCommands) {
  Settings wanted;
  wanted.ampScale = kAmp135dB;
  wanted.weighting = kWeightingA;
  wanted.freqScale = kFreqLog;
  wanted.visualisation = Visualisation::SpectrogramV;  // forces the normal scale
  wanted.sampleRate = 22050;
  wanted.channelMode = ChannelMode::Right;
  wanted.fftBits = 10;
  wanted.window = WindowFunction::KaiserBessel;
  wanted.selfTest = true;
  ViewRig rig(oneInput(sim::silence()));
  rig.view.applySettings(wanted);
  Settings expected = wanted;
  expected.freqScale = 1;
  EXPECT_EQ(rig.view.settings(), expected);
  EXPECT_EQ(rig.view.panelColour(), kBlack);
  EXPECT_FALSE(rig.view.frequencyScalesEnabled());
}

TEST(ViewResize, FollowsTheWindowAndKeepsWhatThePlotShowed) {
  ViewRig rig(oneInput(sim::silence()));  // laid out at 1020 x 519
  View& view = rig.view;
  EXPECT_EQ(view.levelsPerPixel(), 46);
  EXPECT_EQ(view.plot().width(), 948);
  EXPECT_EQ(view.plot().height(), 387);
  view.setVisualisation(Visualisation::SpectrogramV);  // black
  drawABlock(view);                                    // a row of colours above the bottom one
  const Rgb mark = view.plot().pixel(947, 385);
  EXPECT_NE(mark, kBlack);
  (void)view.amplitudeRuler().takeChanged();
  (void)view.frequencyRuler().takeChanged();

  // Wider only: the vertical scale stays, both rulers are redrawn.
  ASSERT_TRUE(view.resize(1220, 519));
  EXPECT_EQ(view.levelsPerPixel(), 46);
  EXPECT_EQ(view.layout().image2.width, 1188);
  EXPECT_FALSE(view.amplitudeRuler().takeChanged().empty());
  EXPECT_FALSE(view.frequencyRuler().takeChanged().empty());
  EXPECT_EQ(view.plot().pixel(947, 385), mark);     // the top-left part is kept
  EXPECT_EQ(view.plot().pixel(1100, 100), kBlack);  // new area in the panel's colour

  // Taller: a plot of 549 rows gives 32 levels per row.
  ASSERT_TRUE(view.resize(1220, 549 + 132));
  EXPECT_EQ(view.levelsPerPixel(), 32);
  EXPECT_EQ(view.layout().image1.height, 549);
  EXPECT_EQ(view.layout().startButton.top, 549 + 132 - 64);
  EXPECT_EQ(view.plot().pixel(947, 385), mark);

  // No room: nothing changes.
  const Layout before = view.layout();
  EXPECT_FALSE(view.resize(1220, 100));
  EXPECT_EQ(view.layout(), before);
  EXPECT_EQ(view.levelsPerPixel(), 32);
  EXPECT_EQ(view.plot().height(), 549);
}

// A block draws the bars and lights the lamps; the unlit lamps and the bars' surrounds are the
// face colour the view was given.
TEST(ViewBlocks, BarsAndLampsFollowEveryBlock) {
  constexpr Rgb kFace = rgb(214, 210, 206);
  testing::AnalyserRig rig(oneInput(sim::stereo(sim::square(1000), sim::silence())));
  View view(*rig.analyser, kFace);
  rig.analyser->setObserver(&view);
  EXPECT_EQ(view.clipLeft(), kFace);
  EXPECT_EQ(view.barLeft().pixel(0, 0), kFace);
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(2);
  EXPECT_EQ(view.clipLeft(), kClipLit);  // the full-scale square clips
  EXPECT_EQ(view.clipRight(), kFace);
  EXPECT_EQ(view.barLeft().pixel(0, 0), kFace);              // the edge is left alone
  EXPECT_EQ(view.barLeft().pixel(100, 4), rgb(0, 208, 96));  // green up to the level
  EXPECT_EQ(view.barRight().pixel(100, 4), kBlack);          // silence
  rig.analyser->stop();
  rig.analyser->setObserver(&rig.observer);
}

// The desktop turns dark while the view runs: the unlit lamp and the bars' surrounds take the new
// face colour, the lit lamp stays lit, the bars keep their levels; before the first block the
// whole bars are the face.
TEST(ViewBlocks, ANewFaceColourReachesTheUnlitLampsAndTheBarsSurrounds) {
  constexpr Rgb kLight = rgb(239, 239, 239);
  constexpr Rgb kDark = rgb(53, 53, 53);
  testing::AnalyserRig rig(oneInput(sim::stereo(sim::square(1000), sim::silence())));
  View view(*rig.analyser, kLight);
  rig.analyser->setObserver(&view);
  view.setButtonFace(kDark);
  EXPECT_EQ(view.buttonFace(), kDark);
  EXPECT_EQ(view.clipLeft(), kDark);
  EXPECT_EQ(view.barLeft().pixel(100, 4), kDark);  // no level yet
  ASSERT_EQ(rig.analyser->start(0).outcome, StartOutcome::Started);
  rig.deliver(2);
  rig.analyser->stop();
  ASSERT_EQ(view.clipLeft(), kClipLit);
  (void)view.barLeft().takeChanged();
  (void)view.barRight().takeChanged();

  view.setButtonFace(kLight);
  EXPECT_EQ(view.clipLeft(), kClipLit);
  EXPECT_EQ(view.clipRight(), kLight);
  for (const Surface* bar : {&view.barLeft(), &view.barRight()}) {
    const std::int32_t w = bar->width(), h = bar->height();
    for (const Point surround :
         {Point{0, 0}, Point{w - 1, h - 1}, Point{w - 2, 4}, Point{100, h - 2}})
      EXPECT_EQ(bar->pixel(surround.x, surround.y), kLight) << surround.x << "," << surround.y;
  }
  EXPECT_FALSE(view.barLeft().takeChanged().empty());  // for the window to repaint
  EXPECT_EQ(view.barLeft().pixel(100, 4), rgb(0, 208, 96));
  EXPECT_EQ(view.barRight().pixel(100, 4), kBlack);
  rig.analyser->setObserver(&rig.observer);
}

}  // namespace
}  // namespace kestrel
