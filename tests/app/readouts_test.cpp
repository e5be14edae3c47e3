// SPDX-License-Identifier: GPL-3.0-or-later
// The "Measure" menu's readout and markers in the window: the labels over the plot as the
// pointer and the keys drive them, what they tell a screen reader, and the plot's pixels.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "app/plot_readouts.h"
#include "display/displays.h"
#include "view/cursor_reading.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

// 16384 (-6.0 dBFS) at bin 46's centre (990.5 Hz) and 4096 at bin 300's (6460.0 Hz), at the
// defaults.
SourcePtr twoTones() {
  const double df = binWidthHz(Settings{});
  return sim::sines({{46 * df, 16384.0}, {300 * df, 4096.0}});
}

struct Readouts : ::testing::Test {
  Readouts() : rig(inputs({"Line in"}, twoTones())) {
    w().N100dBlogarithmic1->trigger();
    w().StartButton->click();
    rig.deliver(4);
  }
  app::TForm1& w() { return rig.w(); }
  app::PlotReadouts& readouts() { return w().readouts(); }
  QLabel* readout() { return readouts().readoutLabel(); }
  QLabel* line() { return readouts().markersLabel(); }
  int markerPixels() {
    const Surface& plot = w().view().plot();
    int count = 0;
    for (std::int32_t y = 0; y < plot.height(); ++y)
      for (std::int32_t x = 0; x < plot.width(); ++x) count += plot.pixel(x, y) == kMarkerColour;
    return count;
  }
  // What a screen reader reads of a label.
  static QString described(QLabel* label) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    return face->text(QAccessible::Name) + ", " + face->text(QAccessible::Description);
  }
  WindowRig rig;
};

TEST_F(Readouts, TheMeasureMenu) {
  QStringList items;
  for (QAction* a : w().Measure1->actions()) {
    items << a->text() + (a->isCheckable() ? (a->isChecked() ? " [x]" : " [ ]") : "") +
                 (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString());
  }
  EXPECT_EQ(items, QStringList({"Cursor readout [x]",
                                "Marker to peak F5",
                                "Next peak F6",
                                "Peak marker [ ]",
                                "Clear markers Esc",
                                "",
                                "Peak hold [ ]",
                                "Reset hold",
                                "Freeze [ ] F8",
                                "",
                                "Store as A",
                                "Show A [ ]",
                                "Clear A",
                                "Save reference A...",
                                "Load reference A...",
                                "",
                                "Store as B",
                                "Show B [ ]",
                                "Clear B",
                                "Save reference B...",
                                "Load reference B...",
                                "",
                                "Save spectrum...",
                                "Save picture...",
                                "Copy picture",
                                "",
                                "Measurements..."}));
}

TEST_F(Readouts, ThePointerOverThePlotShowsWhatItsColumnStandsFor) {
  EXPECT_FALSE(readout()->isVisible());
  QTest::mouseMove(w().Panel1, QPoint(46, 200));
  readouts().refresh();  // what the timer does at its next tick
  ASSERT_TRUE(readout()->isVisible());
  EXPECT_EQ(readout()->text(), "990.5 Hz (990.5\u20131012.1)\nB5 +5 cents\n-6.0 dBFS");
  EXPECT_EQ(described(readout()),
            "Cursor readout, 990.5 Hz (990.5\u20131012.1)\nB5 +5 cents\n-6.0 dBFS");
  // A widget beside the pointer, inside the plot.
  EXPECT_EQ(readout()->parentWidget(), w().Panel1);
  EXPECT_TRUE(w().Panel1->rect().contains(readout()->geometry()));
  EXPECT_FALSE(readout()->geometry().contains(QPoint(46, 200)));
  // Moves are followed at the timer's pace, ten times a second, while the pointer is there.
  EXPECT_EQ(app::PlotReadouts::kRefreshMs, 100);
  EXPECT_TRUE(readouts().refreshing());

  // Near the right edge the label turns to the pointer's left.
  QTest::mouseMove(w().Panel1, QPoint(w().Panel1->width() - 3, 5));
  readouts().refresh();
  EXPECT_TRUE(w().Panel1->rect().contains(readout()->geometry()));
  EXPECT_LT(readout()->geometry().right(), w().Panel1->width() - 3);

  // Gone with the pointer, and nothing left to follow.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w().Panel1, &leave);
  EXPECT_FALSE(readout()->isVisible());
  EXPECT_FALSE(readouts().refreshing());
  QTest::mouseMove(w().Panel1, QPoint(46, 200));
  readouts().refresh();
  EXPECT_TRUE(readout()->isVisible());

  // Off: hidden, and it stays so while the pointer moves.
  w().CursorReadout1->trigger();
  EXPECT_FALSE(w().CursorReadout1->isChecked());
  QTest::mouseMove(w().Panel1, QPoint(300, 200));
  readouts().refresh();
  EXPECT_FALSE(readout()->isVisible());
  w().CursorReadout1->trigger();
  EXPECT_TRUE(readout()->isVisible());
  EXPECT_EQ(readout()->text().section('\n', 0, 0), "6460.0 Hz (6460.0\u20136481.5)");
}

TEST_F(Readouts, TheSpectrogramsReadTheirCells) {
  w().Spectrogram2->trigger();  // (H)
  rig.deliver(3);
  const int h = w().Panel1->height();
  QTest::mouseMove(w().Panel1, QPoint(w().Panel1->width() - 2, h - 1 - 46));
  readouts().refresh();
  EXPECT_EQ(readout()->text(), "990.5 Hz\nB5 +5 cents\n-6.0 dBFS\n0.00 s ago");
  w().SpectrogramV1->trigger();
  rig.deliver(2);
  QTest::mouseMove(w().Panel1, QPoint(300, h - 3));
  readouts().refresh();
  EXPECT_EQ(readout()->text(), "6460.0 Hz\nG#8 -49 cents\n-18.1 dBFS\n0.02 s ago");
}

TEST_F(Readouts, ClicksAndKeysPlaceTheMarkers) {
  QApplication::setActiveWindow(&w());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  EXPECT_FALSE(line()->isVisible());
  EXPECT_EQ(markerPixels(), 0);

  // Three pixels right of the tone: the strongest bin within reach is the tone's.
  QTest::mouseClick(w().Panel1, Qt::LeftButton, {}, QPoint(49, 200));
  EXPECT_EQ(w().view().marker(0), 46);
  EXPECT_TRUE(line()->isVisible());
  EXPECT_EQ(line()->text(), "1: 990.5 Hz -6.0 dBFS");
  EXPECT_EQ(line()->geometry().topLeft(), QPoint(0, 0));
  const int one = markerPixels();
  EXPECT_GT(one, 10);

  QTest::mouseClick(w().Panel1, Qt::LeftButton, Qt::ShiftModifier, QPoint(297, 200));
  EXPECT_EQ(w().view().marker(1), 300);
  EXPECT_EQ(described(line()),
            "Markers, 1: 990.5 Hz -6.0 dBFS    2: 6460.0 Hz -18.1 dBFS    \u0394f 5469.4 Hz, "
            "\u0394dB -12.0");
  EXPECT_GT(markerPixels(), one);

  // The clicked plot has the keys: the arrows move marker 1 by a bin.
  EXPECT_EQ(QApplication::focusWidget(), w().Panel1);
  QTest::keyClick(w().Panel1, Qt::Key_Right);
  QTest::keyClick(w().Panel1, Qt::Key_Right);
  QTest::keyClick(w().Panel1, Qt::Key_Left);
  EXPECT_EQ(w().view().marker(0), 47);
  EXPECT_EQ(line()->text().section("    ", 0, 0), "1: 1012.1 Hz -12.0 dBFS");

  // Next peak, then back to the peak, from the keys shown in the menu.
  QTest::keyClick(&w(), Qt::Key_F5);
  EXPECT_EQ(w().view().marker(0), 46);
  QTest::keyClick(&w(), Qt::Key_F6);
  EXPECT_EQ(w().view().marker(0), 300);

  // The next block draws them again where they are, and only there.
  const int both = markerPixels();
  rig.deliver(1);
  EXPECT_EQ(markerPixels(), both);

  QTest::keyClick(&w(), Qt::Key_Escape);
  EXPECT_FALSE(w().view().hasMarkers());
  EXPECT_FALSE(line()->isVisible());
  EXPECT_EQ(markerPixels(), 0);
  rig.deliver(1);
  EXPECT_EQ(markerPixels(), 0);
}

TEST(ReadoutsStopped, ThePeakMarkerAppearsWithTheFirstBlock) {
  WindowRig rig(inputs({"Line in"}, twoTones()));
  app::TForm1& w = rig.w();
  w.CursorReadout1->trigger();  // off: only the markers' line is followed here
  EXPECT_FALSE(w.readouts().refreshing());
  w.PeakMarker1->trigger();
  EXPECT_FALSE(w.view().hasMarkers());
  EXPECT_TRUE(w.readouts().refreshing());
  w.StartButton->click();
  rig.deliver(2);
  w.readouts().refresh();  // the timer's next tick
  EXPECT_EQ(w.view().marker(0), 46);
  EXPECT_TRUE(w.readouts().markersLabel()->isVisible());
  EXPECT_EQ(w.readouts().markersLabel()->text().section(' ', 0, 2), "1: 990.5 Hz");
  // Another size: the markers go, and with the peak marker off nothing is left to follow.
  w.PeakMarker1->trigger();
  w.N40961->trigger();
  w.readouts().refresh();
  EXPECT_FALSE(w.view().hasMarkers());
  EXPECT_FALSE(w.readouts().markersLabel()->isVisible());
  EXPECT_FALSE(w.readouts().refreshing());
}

TEST_F(Readouts, ThePeakMarkerAndClearMarkers) {
  w().PeakMarker1->trigger();
  EXPECT_EQ(w().view().marker(0), 46);
  w().NextPeak1->trigger();
  EXPECT_EQ(w().view().marker(0), 300);
  rig.deliver(1);  // the peak again at every block
  EXPECT_EQ(w().view().marker(0), 46);
  w().ClearMarkers1->trigger();
  EXPECT_FALSE(w().view().hasMarkers());
  w().PeakMarker1->trigger();  // off
  rig.deliver(1);
  EXPECT_FALSE(w().view().hasMarkers());
  EXPECT_EQ(markerPixels(), 0);
}

// The readout is a widget: pointing at the plot changes no pixel of any surface.
TEST(ReadoutsOff, NothingOfTheSurfacesChanges) {
  WindowRig pointed(inputs({"Line in"}, twoTones()));
  WindowRig untouched(inputs({"Line in"}, twoTones()));
  for (WindowRig* rig : {&pointed, &untouched}) {
    rig->w().StartButton->click();
    rig->deliver(3);
  }
  for (const QPoint at : {QPoint(46, 200), QPoint(300, 20), QPoint(600, 380)}) {
    QTest::mouseMove(pointed.w().Panel1, at);
    pointed.w().readouts().refresh();
    pointed.deliver(1);
    untouched.deliver(1);
  }
  EXPECT_TRUE(pointed.w().readouts().readoutLabel()->isVisible());
  const auto same = [](const Surface& a, const Surface& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.pixels(), b.pixels(), a.bytesPerLine() * a.height()) == 0;
  };
  View& a = pointed.w().view();
  View& b = untouched.w().view();
  EXPECT_TRUE(same(a.plot(), b.plot()));
  EXPECT_TRUE(same(a.amplitudeRuler(), b.amplitudeRuler()));
  EXPECT_TRUE(same(a.frequencyRuler(), b.frequencyRuler()));
  EXPECT_TRUE(same(a.barLeft(), b.barLeft()));
  EXPECT_TRUE(same(a.barRight(), b.barRight()));
}

}  // namespace
}  // namespace kestrel
