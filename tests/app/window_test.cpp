// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a user first meets it: every control and menu item with its name, place,
// caption and state, the layout on resize, the font and what fits in it, what a screen reader
// sees, and the keyboard.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "app/design_font.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::drawnTopLine;
using testing::inputs;
using testing::WindowRig;

QWidget* find(app::TForm1& w, const char* name) {
  return w.findChild<QWidget*>(name);
}

QAction* action(app::TForm1& w, const char* name) {
  return w.findChild<QAction*>(name);
}

TEST(Window, EveryControlHasItsNameParentPlaceAndCaption) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  EXPECT_EQ(w.windowTitle(), "Kestrel v3.91");
  EXPECT_EQ(QCoreApplication::applicationName(), "Kestrel");
  EXPECT_EQ(w.client->size(), QSize(1020, 519));
  struct Control {
    const char* name;
    const char* parent;
    QRect place;  // labels: left and top only (they size to their text)
    const char* caption;
  };
  // At the design's client area: the layout has put the plot and the bottom row in place.
  const Control controls[] = {
      {"GroupBox4", "client", {8, 8, 1004, 443}, "Kestrel"},
      {"Image1", "GroupBox4", {8, 16, 40, 387}, nullptr},
      {"Panel1", "GroupBox4", {48, 16, 948, 387}, nullptr},
      {"Image2", "GroupBox4", {8, 403, 988, 33}, nullptr},
      {"GroupBox1", "client", {8, 457, 409, 57}, "Peak level"},
      {"Label8", "GroupBox1", {8, 16, 0, 0}, "LEFT"},
      {"Label9", "GroupBox1", {8, 40, 0, 0}, "RIGHT"},
      {"BarGraphL", "GroupBox1", {48, 16, 291, 9}, nullptr},
      {"BarGraphR", "GroupBox1", {48, 40, 291, 9}, nullptr},
      {"ClipL", "GroupBox1", {360, 16, 41, 9}, nullptr},
      {"ClipR", "GroupBox1", {360, 40, 41, 9}, nullptr},
      {"Label3", "GroupBox1", {32, 24, 0, 0}, "-48dB"},
      {"Label7", "GroupBox1", {110, 24, 0, 0}, "-36dB"},
      {"Label6", "GroupBox1", {180, 24, 0, 0}, "-24dB"},
      {"Label5", "GroupBox1", {288, 24, 0, 0}, "-6dB"},
      {"Label2", "GroupBox1", {328, 24, 0, 0}, "0dB"},
      {"Label4", "GroupBox1", {368, 24, 0, 0}, "CLIP"},
      {"Label1", "client", {368, 24, 0, 0}, "CLIP"},
      {"GroupBox2", "client", {424, 457, 129, 57}, "Analyse"},
      {"AnLeftRB", "GroupBox2", {8, 16, 49, 17}, "Left"},
      {"AnRightRB", "GroupBox2", {8, 32, 49, 17}, "Right"},
      {"AnSum", "GroupBox2", {64, 16, 57, 17}, "(L+R)/2"},
      {"AnDiff", "GroupBox2", {64, 32, 57, 17}, "(L-R)/2"},
      {"BandwidthLabel", "client", {560, 461, 0, 0}, "(Approx 22Hz bandwidth per FFT-bin)"},
      {"DeviceSelectCombo", "client", {560, 483, 257, 21}, nullptr},
      {"StartButton", "client", {744, 455, 73, 25}, "&Start"},
      {"SelfTestCheckBox", "client", {832, 483, 225, 17}, "Self-test  (1-2kHz-sweep, 0dBFS)"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = find(w, c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
    EXPECT_EQ(widget->pos(), c.place.topLeft());
    if (c.place.width() > 0) {
      EXPECT_EQ(widget->size(), c.place.size());
    }
    if (c.caption == nullptr) continue;
    if (auto* l = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(l->text(), c.caption);
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(b->text(), c.caption);
    } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_EQ(g->title(), c.caption);
    }
  }
  // The CLIP label of the window itself lies under the plot's frame.
  EXPECT_LT(w.client->children().indexOf(w.Label1), w.client->children().indexOf(w.GroupBox4));
  EXPECT_EQ(w.DeviceSelectCombo->toolTip(),
            "If you have more than one soundcard, select the device you wish to use here.");
  EXPECT_FALSE(w.DeviceSelectCombo->isEditable());
  EXPECT_EQ(w.Panel1->cursor().shape(), Qt::CrossCursor);
}

TEST(Window, MenusStartWithTheDefaultsMarkedAndThreeItemsGreyed) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  const QStringList bar = {"&Amplitude scale", "&Frequency scale", "&Mixer...",
                           "&Visualisation",   "Sample &rate",     "FF&T size",
                           "FFT &Window",      "M&easure",         "&Help"};
  QStringList seen;
  for (QAction* a : w.MainMenu1->actions()) seen << a->text();
  EXPECT_EQ(seen, bar);
  // "&Mixer..." is a command on the bar itself.
  EXPECT_TRUE(w.MainMenu1->actions().contains(w.LaunchRecordingmixer1));
  EXPECT_EQ(w.LaunchRecordingmixer1->menu(), nullptr);

  const char* marked[] = {"x2linear1",           "ZeroWeighted1", "HNormal1",
                          "Spectrograph1",       "N441kHz1",      "N20481",
                          "Hanningraisedcosine1"};
  for (const char* name : marked) {
    ASSERT_NE(action(w, name), nullptr) << name;
    EXPECT_TRUE(action(w, name)->isChecked()) << name;
  }
  int checked = 0;
  for (QAction* a : w.findChildren<QAction*>()) checked += a->isChecked();
  EXPECT_EQ(checked, 7);
  for (const char* name : {"Stereovec1", "N2kHz1", "N4kHz1"}) {
    EXPECT_FALSE(action(w, name)->isEnabled()) << name;
  }
  EXPECT_EQ(w.Stereovec1->text(), "Stereo vector analyser ");  // with its trailing blank
  EXPECT_TRUE(w.AnSum->isChecked());
  EXPECT_FALSE(w.SelfTestCheckBox->isChecked());
  EXPECT_EQ(w.view().panelColour(), kWhite);
  EXPECT_EQ(w.grab().toImage().pixel(w.Panel1->mapTo(&w, QPoint(10, 10))), kWhite);
  EXPECT_EQ(w.StartButton->text(), "&Start");
}

TEST(Window, DeviceListStartsAtTheFirstDeviceOrEmpty) {
  WindowRig rig(inputs({"Line in", "USB microphone"}));
  EXPECT_EQ(rig.w().DeviceSelectCombo->count(), 2);
  EXPECT_EQ(rig.w().DeviceSelectCombo->currentIndex(), 0);
  EXPECT_EQ(rig.w().DeviceSelectCombo->itemText(1), "USB microphone");
  WindowRig none(sim::Config{});
  EXPECT_EQ(none.w().DeviceSelectCombo->count(), 0);
  EXPECT_EQ(none.w().DeviceSelectCombo->currentIndex(), -1);
  // With nothing to record from, the empty list says why (no item: Start still passes -1).
  EXPECT_EQ(none.w().DeviceSelectCombo->placeholderText(), "No sound server");
  EXPECT_EQ(none.w().DeviceSelectCombo->currentText(), "");
}

TEST(Window, ResizeFollowsTheLayoutAndStopsAtTheLeastSize) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  EXPECT_EQ(w.view().levelsPerPixel(), 46);
  // Wider: only widths change.
  w.setClientSize(1620, 519);
  EXPECT_EQ(w.Panel1->geometry(), QRect(48, 16, 1548, 387));
  EXPECT_EQ(w.Image2->width(), 1588);
  EXPECT_EQ(w.StartButton->pos(), QPoint(744, 455));
  EXPECT_EQ(w.view().levelsPerPixel(), 46);
  // Taller: the bottom row follows the lower edge; the plot's scale follows its height.
  w.setClientSize(1020, 869 + 132);
  EXPECT_EQ(w.Panel1->height(), 869);
  EXPECT_EQ(w.Image1->height(), 869);
  EXPECT_EQ(w.Image2->y(), 16 + 869);
  EXPECT_EQ(w.GroupBox1->y(), 869 + 132 - 62);
  EXPECT_EQ(w.DeviceSelectCombo->y(), 869 + 132 - 36);
  EXPECT_EQ(w.view().levelsPerPixel(), 20);
  // The least size: 840 x 384 outside is 832 x 338 inside, a plot of 760 x 206.
  w.setClientSize(300, 200);
  EXPECT_EQ(w.client->size(), QSize(832, 338));
  EXPECT_EQ(w.Panel1->size(), QSize(760, 206));
  EXPECT_EQ(w.view().levelsPerPixel(), 87);
}

// A label's text as it draws it from its top-left corner, in the coordinates of area.
QRect inkOf(QLabel* label, QWidget* area) {
  const QFontMetrics metrics = label->fontMetrics();
  const QRect ink = metrics.tightBoundingRect(label->text()).translated(0, metrics.ascent());
  return ink.translated(label->mapTo(area, QPoint(0, 0)));
}

// With the font in use, no caption is clipped and no label runs into another control.
// Every caption fits its control in the window's font, and no label's text runs into another.
void expectCaptionsFit(app::TForm1& w) {
  const int clientWidth = w.client->width();
  for (QAbstractButton* b : w.client->findChildren<QAbstractButton*>()) {
    // The part the style gives the text (right of a radio or check indicator), and no further
    // than the window's edge.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QStyle::SubElement contents =
        qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
        : qobject_cast<QCheckBox*>(b)  ? QStyle::SE_CheckBoxContents
                                       : QStyle::SE_PushButtonContents;
    const QRect room = b->style()->subElementRect(contents, &option, b);
    const int textWidth = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
    const int left = b->mapTo(w.client, room.topLeft()).x();
    EXPECT_LE(textWidth, std::min(room.width(), clientWidth - left))
        << b->objectName().toStdString();
    EXPECT_LE(b->fontMetrics().height(), b->height()) << b->objectName().toStdString();
  }
  for (QGroupBox* g : w.findChildren<QGroupBox*>()) {
    EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width())
        << g->objectName().toStdString();
  }
  const QList<QLabel*> labels = w.client->findChildren<QLabel*>();
  for (QLabel* l : labels) {
    SCOPED_TRACE(l->objectName().toStdString());
    const QFontMetrics metrics = l->fontMetrics();
    EXPECT_GE(l->width(), metrics.horizontalAdvance(l->text()));
    if (l == w.Label1) continue;  // under the plot's frame by design
    // The labels' boxes may touch their neighbours, as the design's do; their text must not.
    const QRect mine = inkOf(l, w.client);
    for (QWidget* other : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == l || other == w.Label1 || other->isWindow()) continue;
      auto* otherLabel = qobject_cast<QLabel*>(other);
      const QRect theirs = otherLabel != nullptr
                               ? inkOf(otherLabel, w.client)
                               : QRect(other->mapTo(w.client, QPoint(0, 0)), other->size());
      EXPECT_FALSE(mine.intersects(theirs)) << "runs into " << other->objectName().toStdString();
    }
  }
  // The bin width's label ends where the Start button begins, at its widest text too.
  EXPECT_LE(w.BandwidthLabel->geometry().right() + 1, w.StartButton->x());
  w.N48kHz1->trigger();
  w.N10241->trigger();
  EXPECT_EQ(w.BandwidthLabel->text(), "(Approx 47Hz bandwidth per FFT-bin)");
  EXPECT_LE(w.BandwidthLabel->geometry().right() + 1, w.StartButton->x());
}

TEST(Window, TheFontFitsEveryCaption) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  EXPECT_EQ(QFontInfo(w.font()).family(), "Liberation Sans");
  EXPECT_EQ(w.font().pointSize(), 8);
  expectCaptionsFit(w);
}

// Without Liberation Sans the desktop's sans-serif is sized so that the captions still fit.
TEST(Window, AFallbackFaceIsSizedToFitEveryCaption) {
  const QFont design = QApplication::font();
  const QFont fallback = app::fittedFont("DejaVu Sans");
  ASSERT_EQ(QFontInfo(fallback).family(), "DejaVu Sans");
  // The measure agrees with the design's own face, which fits at 8 points.
  QFont liberation("Liberation Sans");
  liberation.setPointSizeF(8);
  EXPECT_TRUE(app::designCaptionsFit(liberation));
  EXPECT_EQ(app::fittedFont("Liberation Sans").pointSizeF(), 8);
  // At the design's 8 points DejaVu Sans is wider: it would clip.
  QFont eightPoints("DejaVu Sans");
  eightPoints.setPointSizeF(8);
  EXPECT_FALSE(app::designCaptionsFit(eightPoints));
  EXPECT_LT(fallback.pointSizeF(), 8);
  EXPECT_TRUE(app::designCaptionsFit(fallback));
  QApplication::setFont(fallback);
  {
    WindowRig rig(inputs({"Line in"}));
    EXPECT_EQ(QFontInfo(rig.w().font()).family(), "DejaVu Sans");
    expectCaptionsFit(rig.w());
  }
  QApplication::setFont(design);
}

// Every control inside a group box lies inside its frame: below the top line, which runs through
// the middle of the title, and inside the other three sides.
void expectControlsInsideTheirFrames(app::TForm1& w) {
  for (app::FramedGroupBox* g : {w.GroupBox4, w.GroupBox1, w.GroupBox2}) {
    const QRect frame = g->frameRect();
    // The top line is at the title's middle, not below the title.
    EXPECT_LT(frame.top(), g->fontMetrics().height()) << g->objectName().toStdString();
    EXPECT_GT(frame.top(), 0) << g->objectName().toStdString();
    // And that is where it is drawn: nothing is painted above it right of the title.
    const double line = drawnTopLine(g);
    EXPECT_NEAR(line, frame.top(), 1.0) << g->objectName().toStdString();
    for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow() || !child->isVisible()) continue;
      // What the frame shows of the child (the rulers' surfaces are larger than the box).
      const QRect shown = child->geometry().intersected(g->rect());
      EXPECT_GT(shown.top(), frame.top())
          << child->objectName().toStdString() << " crosses " << g->objectName().toStdString();
      EXPECT_GT(shown.left(), frame.left()) << child->objectName().toStdString();
      EXPECT_LT(shown.right(), frame.right()) << child->objectName().toStdString();
      EXPECT_LT(shown.bottom(), frame.bottom()) << child->objectName().toStdString();
    }
  }
}

TEST(Window, ControlsLieInsideTheirGroupFrames) {
  WindowRig rig(inputs({"Line in"}));
  expectControlsInsideTheirFrames(rig.w());
}

// A screen reader sees each control by its caption and its hint, each menu item's mark and
// state, and the accelerators as key bindings.
TEST(Window, AScreenReaderSeesNamesStatesAndKeys) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  auto iface = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
  EXPECT_EQ(iface(w.StartButton)->text(QAccessible::Name), "Start");
  EXPECT_EQ(iface(w.AnSum)->text(QAccessible::Name), "(L+R)/2");
  EXPECT_TRUE(iface(w.AnSum)->state().checked);
  EXPECT_EQ(iface(w.SelfTestCheckBox)->text(QAccessible::Name), "Self-test  (1-2kHz-sweep, 0dBFS)");
  EXPECT_EQ(iface(w.DeviceSelectCombo)->text(QAccessible::Description),
            "If you have more than one soundcard, select the device you wish to use here.");
  EXPECT_EQ(iface(w.GroupBox1)->text(QAccessible::Name), "Peak level");
  EXPECT_FALSE(iface(w.Panel1)->text(QAccessible::Name).isEmpty());
  const QStringList keys = iface(w.StartButton)
                               ->actionInterface()
                               ->keyBindingsForAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(keys.contains("Alt+S")) << keys.join(",").toStdString();

  QAccessibleInterface* scales = iface(w.Scales1);
  ASSERT_NE(scales, nullptr);
  bool sawMark = false, sawGrey = false;
  for (int i = 0; i < scales->childCount(); ++i) {
    QAccessibleInterface* item = scales->child(i);
    if (item->text(QAccessible::Name) == "x2 linear") sawMark = item->state().checked;
  }
  QAccessibleInterface* vis = iface(w.Spectrogram1);
  for (int i = 0; i < vis->childCount(); ++i) {
    QAccessibleInterface* item = vis->child(i);
    if (item->text(QAccessible::Name).startsWith("Stereo vector")) sawGrey = item->state().disabled;
  }
  EXPECT_TRUE(sawMark);
  EXPECT_TRUE(sawGrey);
}

// Every accelerator works from the keyboard.
TEST(Window, AcceleratorsWorkFromTheKeyboard) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

  // A button's accelerator shows it pressed, then clicks it.
  QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(testing::eventually([&] { return w.analyser().capturing(); }));
  EXPECT_EQ(w.StartButton->text(), "&Stop");
  QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(testing::eventually([&] { return !w.analyser().capturing(); }));

  // Alt+M runs the Mixer command: here no mixer program is known, so it says so.
  QSignalSpy mixer(w.LaunchRecordingmixer1, &QAction::triggered);
  QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(mixer.count(), 1);
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].caption, "Minor problem");

  // Alt+H opens Help, A chooses About.
  QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
  ASSERT_TRUE(w.Help1->isVisible());
  QTest::keyClick(w.Help1, Qt::Key_A);
  ASSERT_EQ(rig.boxes.shown.size(), 2u);
  EXPECT_EQ(rig.boxes.shown[1].caption, "About Kestrel");
}

// Tab visits the controls in their order, and the channel group once, at its selected button,
// wherever the selection has moved.
TEST(Window, TabVisitsTheControlsInOrderAndTheChannelGroupAtItsSelection) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto tabFrom = [&](QWidget* from, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tabFrom(w.StartButton), w.DeviceSelectCombo);
  EXPECT_EQ(tabFrom(w.DeviceSelectCombo), w.AnSum);
  EXPECT_EQ(tabFrom(w.AnSum), w.SelfTestCheckBox);
  EXPECT_EQ(tabFrom(w.SelfTestCheckBox, Qt::ShiftModifier), w.AnSum);

  w.AnLeftRB->click();
  EXPECT_EQ(tabFrom(w.DeviceSelectCombo), w.AnLeftRB);
  EXPECT_EQ(tabFrom(w.AnLeftRB), w.SelfTestCheckBox);
}

// Each menu opens with its letter, Alt held.
TEST(Window, EachMenuOpensWithItsLetter) {
  const std::pair<Qt::Key, const char*> menus[] = {
      {Qt::Key_A, "Scales1"},      {Qt::Key_F, "Horizontalscale1"},
      {Qt::Key_V, "Spectrogram1"}, {Qt::Key_R, "Samplerate1"},
      {Qt::Key_T, "F1"},           {Qt::Key_W, "FFTWindow1"},
      {Qt::Key_H, "Help1"}};
  for (const auto& [key, name] : menus) {
    WindowRig rig(inputs({"Line in"}));
    app::TForm1& w = rig.w();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* menu = w.findChild<QMenu*>(name);
    ASSERT_NE(menu, nullptr) << name;
    QTest::keyClick(&w, key, Qt::AltModifier);
    EXPECT_TRUE(testing::eventually([menu] { return menu->isVisible(); })) << name;
    QTest::keyClick(menu, Qt::Key_Escape);
  }
}

}  // namespace
}  // namespace kestrel
