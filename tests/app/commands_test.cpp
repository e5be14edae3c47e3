// SPDX-License-Identifier: GPL-3.0-or-later
// Every command through the window's own menus and buttons: the marks, the enabled states, the
// rulers and the plot repainted on the screen, the plot's colour, and the average restarted or
// left running; each chosen twice, since choosing the marked item repeats its steps.
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <map>

#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

// Counts the paint events of the widgets it watches and the area they painted.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      area[watched] += static_cast<long>(r.width()) * r.height();
    }
    return false;
  }
  long painted(QObject* w) const { return area.count(w) ? area.at(w) : 0; }
  void clear() { area.clear(); }
  std::map<QObject*, long> area;
};

TEST(WindowCommands, EachCommandMarksItsItemAndRedrawsWhatShowsIt) {
  struct Case {
    const char* item;  // a menu item, or a radio button
    bool amplitudeRuler, frequencyRuler, plot, averageRestarted;
    Rgb panel;
  };
  const Case cases[] = {
      {"N100dBlogarithmic1", true, false, false, false, kWhite},
      {"squarerootcompressed1", true, false, false, false, kWhite},
      {"Aweighted1", false, false, false, false, kWhite},
      {"HLogarithmic1", true, true, true, false, kWhite},
      {"SpectrographAve1", true, true, true, false, kWhite},
      {"Spectrogram2", true, true, true, false, kBlack},
      {"SpectrogramV1", true, true, true, false, kBlack},
      {"N48kHz1", true, true, false, false, kWhite},
      {"N40961", true, true, true, true, kWhite},
      {"KaiserBessel1", false, false, false, true, kWhite},
      {"AnDiff", false, false, false, false, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    WindowRig rig(inputs({"Line in"}));
    app::TForm1& w = rig.w();
    PaintCounter paints({w.Image1, w.Image2, w.Panel1});
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE(time);
      // An average that runs, as after a capture: one block, then Stop.
      w.StartButton->click();
      rig.deliver(1);
      w.StartButton->click();
      ASSERT_NE(w.analyser().analysis().average.avgCount, -5);
      paints.clear();
      if (auto* a = w.findChild<QAction*>(c.item)) {
        a->trigger();
        EXPECT_TRUE(a->isChecked());
      } else {
        auto* b = w.findChild<QRadioButton*>(c.item);
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_TRUE(b->isChecked());
      }
      rig.pump();
      EXPECT_EQ(paints.painted(w.Image1) > 0, c.amplitudeRuler);
      EXPECT_EQ(paints.painted(w.Image2) > 0, c.frequencyRuler);
      EXPECT_EQ(paints.painted(w.Panel1) == w.Panel1->width() * w.Panel1->height(), c.plot);
      EXPECT_EQ(w.view().panelColour(), c.panel);
      EXPECT_EQ(w.analyser().analysis().average.avgCount == -5, c.averageRestarted);
    }
  }
}

// Choosing a spectrogram while "Logarithmic" is marked moves the mark to "Normal" and greys the
// other three scales; a spectrograph enables them again and leaves the scale at "Normal".
TEST(WindowCommands, SpectrogramsAndSpectrographsSwitchTheFrequencyScales) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  w.HLogarithmic1->trigger();
  w.Spectrogram2->trigger();
  EXPECT_TRUE(w.HNormal1->isChecked());
  EXPECT_EQ(w.view().settings().freqScale, 1);
  for (QAction* a : {w.HStretchedx21, w.HStretchedx31, w.HLogarithmic1})
    EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(w.HNormal1->isEnabled());
  w.SpectrogramV1->trigger();
  EXPECT_FALSE(w.HLogarithmic1->isEnabled());
  w.Spectrograph1->trigger();
  for (QAction* a : {w.HStretchedx21, w.HStretchedx31, w.HLogarithmic1})
    EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(w.HNormal1->isChecked());
  // The greyed items cannot be chosen.
  w.Spectrogram2->trigger();
  w.HLogarithmic1->trigger();
  EXPECT_EQ(w.view().settings().freqScale, 1);
}

// The channel buttons and the self-test box reach the next block without restarting the average.
TEST(WindowCommands, ChannelAndSelfTestTakeEffectAtTheNextBlock) {
  WindowRig rig(inputs({"Line in"}, sim::stereo(sim::sine(1000, 8000), sim::silence())));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  rig.deliver(8);
  const std::int32_t count = w.analyser().analysis().average.avgCount;
  w.AnRightRB->click();
  EXPECT_EQ(w.view().settings().channelMode, ChannelMode::Right);
  w.SelfTestCheckBox->click();
  EXPECT_TRUE(w.view().settings().selfTest);
  rig.deliver(1);
  EXPECT_EQ(w.analyser().analysis().average.avgCount, count + 1);
}

}  // namespace
}  // namespace kestrel
