// SPDX-License-Identifier: GPL-3.0-or-later
// "Measure" > "Measurements...": the tool window's rows as a screen reader reads them, its
// figures for a tone through the simulated device, when they restart or are held, Copy, and the
// window's surfaces untouched by it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "app/measurements_window.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using app::MeasurementsWindow;
using testing::inputs;
using testing::WindowRig;

// 1 kHz at half of full scale (-6.02 dBFS) on both sides.
constexpr double kToneHz = 1000.0;
const double kToneDbfs = 20.0 * std::log10(0.5);

sim::Config toneInput() {
  return inputs({"Line in"}, sim::sines({{kToneHz, 16384.0}}));
}

MeasurementsWindow& openMeasurements(app::TForm1& w) {
  w.Measurements1->trigger();
  WindowRig::pump();
  EXPECT_NE(w.measurements(), nullptr);
  return *w.measurements();
}

QString accessible(QObject* o, QAccessible::Text text) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
  return iface != nullptr ? iface->text(text) : QString("(no interface)");
}

// The number a row shows, up to its unit.
double figure(MeasurementsWindow& m, int row) {
  bool ok = false;
  const double value = m.valueLabel(row)->text().section(' ', 0, 0).toDouble(&ok);
  EXPECT_TRUE(ok) << m.valueLabel(row)->text().toStdString();
  return value;
}

// Enough blocks at 44.1 kHz for the history (16384 frames) and a second of averaging.
constexpr int kWarmBlocks = 16 + 50;

TEST(Measurements, MenuBetweenFftWindowAndHelpOpensAToolWindowOfTheMainWindow) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  const QList<QAction*> bar = w.MainMenu1->actions();
  const qsizetype at = bar.indexOf(w.Measure1->menuAction());
  ASSERT_GT(at, 0);
  EXPECT_EQ(bar[at - 1], w.FFTWindow1->menuAction());
  EXPECT_EQ(bar[at + 1], w.Help1->menuAction());
  EXPECT_EQ(w.Measure1->title(), "M&easure");
  EXPECT_EQ(w.Measure1->objectName(), "Measure1");
  EXPECT_TRUE(w.Measure1->actions().contains(w.Measurements1));
  EXPECT_EQ(w.Measurements1->text(), "Measurements...");
  EXPECT_FALSE(w.Measurements1->isCheckable());
  EXPECT_EQ(w.measurements(), nullptr);  // nothing made, nothing analysed, until asked for

  MeasurementsWindow& m = openMeasurements(w);
  EXPECT_TRUE(m.isVisible());
  EXPECT_EQ(m.windowTitle(), "Measurements - Kestrel");
  EXPECT_EQ(m.windowType(), Qt::Tool);
  EXPECT_EQ(m.parentWidget(), &w);
  EXPECT_TRUE(m.feed().isOpen());

  // Chosen again it shows the same window; closed it analyses nothing.
  w.Measurements1->trigger();
  EXPECT_EQ(w.findChildren<MeasurementsWindow*>().size(), 1);
  m.close();
  WindowRig::pump();
  EXPECT_FALSE(m.feed().isOpen());
}

TEST(Measurements, AScreenReaderReadsEachRowAsCaptionAndValue) {
  WindowRig rig(toneInput());
  app::TForm1& w = rig.w();
  MeasurementsWindow& m = openMeasurements(w);
  const QStringList captions = {"Frequency", "Level", "THD", "THD+N", "SNR", "SINAD",
                                "SFDR",      "ENOB",  "H2",  "H3",    "H4",  "H5",
                                "H6",        "H7",    "H8",  "H9",    "H10"};
  ASSERT_EQ(captions.size(), measure::kFigureRows);
  auto expectRowsRead = [&](const char* when) {
    SCOPED_TRACE(when);
    int lastTop = -1;
    for (int row = 0; row < measure::kFigureRows; ++row) {
      QLabel* value = m.valueLabel(row);
      EXPECT_EQ(accessible(value, QAccessible::Name), captions[row]);
      EXPECT_EQ(accessible(value, QAccessible::Description), value->text()) << row;
      EXPECT_GT(value->y(), lastTop) << "rows in order";
      lastTop = value->y();
    }
  };
  for (int row = 0; row < measure::kFigureRows; ++row) {
    EXPECT_EQ(m.valueLabel(row)->text(), "\u2014") << "no capture yet: dashes";
  }
  expectRowsRead("before a capture");

  w.StartButton->click();
  rig.deliver(kWarmBlocks);
  m.refresh();
  expectRowsRead("measuring");
  EXPECT_TRUE(accessible(m.valueLabel(0), QAccessible::Description).endsWith(" Hz"));
  EXPECT_TRUE(accessible(m.valueLabel(2), QAccessible::Description).contains(" dB ("));
  EXPECT_TRUE(accessible(m.valueLabel(1), QAccessible::Description).endsWith(" dBFS"));
  EXPECT_EQ(m.stateLabel()->text(), "Measuring");
  w.StartButton->click();
}

TEST(Measurements, ReadsAToneOfKnownFrequencyAndLevelFourTimesASecond) {
  WindowRig rig(toneInput());
  app::TForm1& w = rig.w();
  MeasurementsWindow& m = openMeasurements(w);
  auto* timer = m.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 250);

  w.StartButton->click();
  rig.deliver(kWarmBlocks);
  // What the timer's next reading shows.
  ASSERT_TRUE(testing::eventually([&] { return m.valueLabel(0)->text() != "\u2014"; }));
  EXPECT_NEAR(figure(m, 0), kToneHz, 0.01);
  EXPECT_NEAR(figure(m, 1), kToneDbfs, 0.05);
  EXPECT_EQ(m.feed().framesFed(), kWarmBlocks * 1024);  // each frame once, in 1024-frame blocks
  // A 16-bit sine: its rounding noise lies far below the tone, its distortion below that.
  EXPECT_GT(figure(m, 4), 80.0);   // SNR
  EXPECT_LT(figure(m, 2), -80.0);  // THD

  // A fixed fundamental is looked for within two bins of it: near the tone it is found, far from
  // it there is none.
  m.fundamentalMode->setCurrentIndex(1);
  EXPECT_TRUE(m.fundamentalHz->isEnabled());
  m.fundamentalHz->setValue(1004.0);
  m.refresh();
  EXPECT_NEAR(figure(m, 0), kToneHz, 0.01);
  m.fundamentalHz->setValue(3000.0);
  m.refresh();
  EXPECT_EQ(m.valueLabel(0)->text(), "\u2014");
  m.fundamentalMode->setCurrentIndex(0);
  m.refresh();
  EXPECT_NEAR(figure(m, 0), kToneHz, 0.01);

  if (const char* out = std::getenv("KESTREL_TEST_OUTPUT")) {
    QDir().mkpath(out);
    m.grab().save(QString(out) + "/measurements_window.png");
  }
  w.StartButton->click();
}

TEST(Measurements, StartRestartsStopHoldsAndChangesRestart) {
  WindowRig rig(toneInput());
  app::TForm1& w = rig.w();
  MeasurementsWindow& m = openMeasurements(w);
  EXPECT_EQ(m.stateLabel()->text(), "Waiting for a capture");
  auto shown = [&] {
    QStringList texts;
    for (int row = 0; row < measure::kFigureRows; ++row) texts << m.valueLabel(row)->text();
    return texts;
  };
  auto noFigures = [&] { return m.valueLabel(0)->text() == "\u2014"; };

  w.StartButton->click();
  rig.deliver(kWarmBlocks);
  m.refresh();
  ASSERT_FALSE(noFigures());

  // Stop: the last figures stay, marked as held, however long the window stays open.
  w.StartButton->click();
  const QStringList atStop = shown();
  EXPECT_EQ(m.stateLabel()->text(), "Held: the capture has stopped");
  rig.deliver(4);  // whatever the device still hands back
  m.refresh();
  EXPECT_EQ(shown(), atStop);

  // Start: from nothing again, and figures once the history is full.
  w.StartButton->click();
  EXPECT_EQ(m.stateLabel()->text(), "Measuring");
  EXPECT_TRUE(noFigures());
  EXPECT_EQ(m.feed().framesFed(), 0);
  rig.deliver(kWarmBlocks);
  m.refresh();
  EXPECT_FALSE(noFigures());

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"FFT size", [&] { w.N40961->trigger(); }},
      {"window", [&] { w.Flattop1->trigger(); }},
      {"channel", [&] { w.AnLeftRB->click(); }},
      {"Reset", [&] { m.resetButton->click(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    rig.deliver(kWarmBlocks);
    m.refresh();
    ASSERT_FALSE(noFigures());
    c.make();
    m.refresh();
    EXPECT_TRUE(noFigures());
    EXPECT_EQ(m.feed().analyser().transformsAveraged(), 0);
    EXPECT_EQ(m.stateLabel()->text(), "Measuring");
  }
  // After the FFT-size increase, its first blocks read stale frames; none was analysed twice.
  rig.deliver(kWarmBlocks);
  m.refresh();
  EXPECT_NEAR(figure(m, 0), kToneHz, 0.01);
  EXPECT_NEAR(figure(m, 1), kToneDbfs, 0.05);
  w.StartButton->click();

  // A change of sample rate while stopped drops the held figures.
  ASSERT_EQ(m.stateLabel()->text(), "Held: the capture has stopped");
  w.N48kHz1->trigger();
  m.refresh();
  EXPECT_TRUE(noFigures());
  EXPECT_EQ(m.stateLabel()->text(), "Waiting for a capture");
}

TEST(Measurements, CopyPutsTheTableOnTheClipboard) {
  WindowRig rig(toneInput());
  app::TForm1& w = rig.w();
  MeasurementsWindow& m = openMeasurements(w);
  w.StartButton->click();
  rig.deliver(kWarmBlocks);
  m.refresh();
  m.copyButton->click();
  QString expected;
  for (int row = 0; row < measure::kFigureRows; ++row) {
    expected +=
        QString::fromUtf8(measure::figureCaptions()[row]) + "\t" + m.valueLabel(row)->text() + "\n";
  }
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
  EXPECT_TRUE(expected.startsWith("Frequency\t1000.0")) << expected.toStdString();
  w.StartButton->click();
}

// The window's surfaces show the same pixels with the Measurements window open, closed or never
// opened.
TEST(Measurements, TheSurfacesAreTheSameWithTheWindowOpenOrNot) {
  auto run = [](int mode) {
    WindowRig rig(toneInput());
    app::TForm1& w = rig.w();
    if (mode > 0) openMeasurements(w);
    w.StartButton->click();
    rig.deliver(30);
    if (mode == 2) w.measurements()->close();
    rig.deliver(10);
    std::vector<std::vector<std::uint32_t>> pictures;
    for (const Surface* s :
         {&w.view().plot(), &std::as_const(w.view()).amplitudeRuler(),
          &std::as_const(w.view()).frequencyRuler(), &std::as_const(w.view()).barLeft(),
          &std::as_const(w.view()).barRight()}) {
      pictures.emplace_back(s->pixels(),
                            s->pixels() + static_cast<std::size_t>(s->width()) * s->height());
    }
    w.StartButton->click();
    return pictures;
  };
  const auto without = run(0);
  EXPECT_EQ(run(1), without) << "open";
  EXPECT_EQ(run(2), without) << "opened, then closed";
}

// The item stays the menu's last, so the keyboard reaches it from the menu's top by Up, as
// scripts/bench does.
TEST(Measurements, OpensFromTheKeyboardAsTheMenusLastItem) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  EXPECT_EQ(w.Measure1->actions().back(), w.Measurements1);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  ASSERT_TRUE(testing::eventually([&] { return w.Measure1->isVisible(); }));
  QTest::keyClick(w.Measure1, Qt::Key_Up);
  QTest::keyClick(w.Measure1, Qt::Key_Return);
  WindowRig::pump();
  ASSERT_NE(w.measurements(), nullptr);
  EXPECT_TRUE(w.measurements()->isVisible());
}

}  // namespace
}  // namespace kestrel
