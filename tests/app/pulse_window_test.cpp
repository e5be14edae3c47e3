// SPDX-License-Identifier: GPL-3.0-or-later
// The real window over the real PulseAudio driver: against a server that accepts connections and
// never answers, each user action returns within the budget (twice it, as a loose bound) and
// says what happened; a server killed during a capture and started again on the same socket is
// found by the next look at the device list, and Start records from it; and odd device names
// show whole and safe in the list and the Help dialog.
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/tform2.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "diagnostics/capabilities_report.h"
#include "odd_names.h"
#include "pulse_server.h"
#include "silent_server.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::kLooseBound;
using testing::RecordingBoxes;

const std::string kTimedOutText =
    "The sound server did not answer in time: it may be busy or stuck; restart PulseAudio or "
    "PipeWire and try again.";

template <typename Action>
std::chrono::milliseconds timed(Action action) {
  const auto start = Clock::now();
  action();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The window with its capabilities dialog over a PulseDriver for the server at address.
struct PulseWindow {
  explicit PulseWindow(const std::string& address)
      : driver([&] {
          pulse::PulseOptions options;
          options.server = address;
          return options;
        }()) {}
  ~PulseWindow() {
    if (form) form->close();
    form.reset();  // the dialog with it
  }
  // Constructs and shows the window: the start-up's refresh.
  void open() {
    form = std::make_unique<app::TForm1>(driver, boxes, starter);
    dialog = new app::TForm2(form.get());
    form->setCapabilitiesDialog(dialog);
    form->show();
  }
  app::TForm1& w() { return *form; }

  // A click on the closed list while the Start button has the focus: the list takes the focus
  // and opens, in one mouse press.
  void clickOnTheClosedList() {
    w().StartButton->setFocus();
    QTest::mouseClick(w().DeviceSelectCombo, Qt::LeftButton);
  }
  void closeList() {
    w().DeviceSelectCombo->hidePopup();
    testing::WindowRig::pump();
  }
  // Help, until the dialog is up; it is closed at once.
  std::chrono::milliseconds help() {
    const auto start = Clock::now();
    Clock::time_point shown = start;
    QTimer::singleShot(0, [&] {
      shown = Clock::now();
      dialog->Button1->click();
    });
    w().Devicecapabilities1->trigger();
    return std::chrono::duration_cast<std::chrono::milliseconds>(shown - start);
  }

  pulse::PulseDriver driver;
  RecordingBoxes boxes;
  ScriptedProcessStarter starter;  // no mixer program is known
  std::unique_ptr<app::TForm1> form;
  app::TForm2* dialog = nullptr;  // owned by the window
};

TEST(WindowSilentServer, EveryActionReturnsWithinTheBudgetAndSaysWhy) {
  testing::SilentServer silent;
  std::string why;
  ASSERT_TRUE(silent.listening(why)) << why;
  PulseWindow p(silent.address());
  struct Took {
    const char* what;
    std::chrono::milliseconds time;
  };
  std::vector<Took> took;

  took.push_back({"start-up", timed([&] { p.open(); })});
  testing::WindowRig::pump();
  app::TForm1& w = p.w();
  EXPECT_EQ(w.DeviceSelectCombo->count(), 0);
  EXPECT_EQ(w.DeviceSelectCombo->placeholderText(), "No sound server");
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

  const int reads = p.driver.stats().listReads;
  took.push_back({"click on the closed list", timed([&] { p.clickOnTheClosedList(); })});
  EXPECT_EQ(p.driver.stats().listReads, reads + 2);
  EXPECT_EQ(w.DeviceSelectCombo->count(), 0);
  p.closeList();

  took.push_back({"Start", timed([&] { w.StartButton->click(); })});
  testing::WindowRig::pump();
  EXPECT_FALSE(w.analyser().capturing());
  ASSERT_EQ(p.boxes.shown.size(), 1u);
  EXPECT_EQ(p.boxes.shown[0].caption, "Failed to open waveform input device.");
  EXPECT_EQ(p.boxes.shown[0].text, kTimedOutText);

  took.push_back({"Mixer", timed([&] { w.LaunchRecordingmixer1->trigger(); })});
  testing::WindowRig::pump();
  ASSERT_EQ(p.boxes.shown.size(), 2u);
  EXPECT_EQ(p.boxes.shown[1].caption, "Notification");  // no server, so no mixer
  EXPECT_TRUE(p.starter.calls().empty());

  took.push_back({"Help", p.help()});
  testing::WindowRig::pump();
  // The three sections, empty, under the line that says no server answered.
  EXPECT_EQ(p.dialog->Memo1->toPlainText().count(QChar(0x0A)), 8);
  EXPECT_TRUE(p.dialog->Memo1->toPlainText().contains(
      QString::fromUtf8(kNoSoundServerLine.data(), static_cast<int>(kNoSoundServerLine.size()))));

  for (const Took& t : took) {
    EXPECT_LE(t.time, kLooseBound) << t.what;
    std::printf("window, %s against a silent server: %lld ms\n", t.what,
                static_cast<long long>(t.time.count()));
  }
  // Each action waited once, until its budget ran out; its other calls answered at once.
  EXPECT_EQ(p.driver.stats().timedOutWaits, static_cast<int>(took.size()));
}

// How many blocks the window's handler has run since Start (the average's block clock starts
// at -5).
int blocksSinceStart(app::TForm1& w) {
  return w.analyser().analysis().average.avgCount + 5;
}

TEST(WindowServerRestart, TheListFindsTheNewServerAndStartRecords) {
  testing::PulseServer server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  PulseWindow p(server.address());
  p.open();
  testing::WindowRig::pump();
  app::TForm1& w = p.w();
  ASSERT_GT(w.DeviceSelectCombo->count(), 0);
  EXPECT_EQ(w.DeviceSelectCombo->itemText(0), "Monitor of KestrelTest");

  constexpr std::chrono::seconds kBlocksWait{10};
  w.StartButton->click();
  ASSERT_TRUE(w.analyser().capturing()) << (p.boxes.shown.empty() ? "" : p.boxes.shown[0].text);
  ASSERT_TRUE(testing::eventually([&] { return blocksSinceStart(w) >= 2; }, kBlocksWait));

  server.kill();
  ASSERT_TRUE(testing::eventually([&] { return !p.boxes.shown.empty(); }, kBlocksWait));
  EXPECT_FALSE(w.analyser().capturing());
  EXPECT_EQ(p.boxes.shown[0].caption, "Capture stopped");
  EXPECT_NE(p.boxes.shown[0].text.find("sound server has gone away"), std::string::npos);

  ASSERT_TRUE(server.restart(why)) << why;
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  p.clickOnTheClosedList();
  p.closeList();
  ASSERT_GT(w.DeviceSelectCombo->count(), 0);
  EXPECT_EQ(w.DeviceSelectCombo->itemText(0), "Monitor of KestrelTest");
  w.DeviceSelectCombo->setCurrentIndex(0);

  w.StartButton->click();
  ASSERT_TRUE(w.analyser().capturing()) << p.boxes.shown.back().text;
  EXPECT_TRUE(testing::eventually([&] { return blocksSinceStart(w) >= 3; }, kBlocksWait))
      << "no blocks after the restart";
  w.StartButton->click();
  EXPECT_EQ(p.boxes.shown.size(), 1u);
  EXPECT_EQ(p.driver.stats().timedOutWaits, 0);
}

TEST(WindowOddDeviceNames, ShowWholeAndSafeInTheListAndTheReport) {
  testing::PulseServer server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  const testing::OddNamedSinks sinks(server);
  ASSERT_TRUE(sinks.loaded(why)) << why;
  PulseWindow p(server.address());
  p.open();
  testing::WindowRig::pump();
  app::TForm1& w = p.w();
  QStringList items;
  for (int i = 0; i < w.DeviceSelectCombo->count(); ++i) {
    items << w.DeviceSelectCombo->itemText(i);
  }
  p.help();
  const QStringList report = p.dialog->Memo1->toPlainText().split('\n');
  for (const testing::OddName& name : testing::oddNames()) {
    SCOPED_TRACE(name.sink);
    const QString shown = QString::fromStdString(name.shown);
    EXPECT_TRUE(items.contains("Monitor of " + shown));
    EXPECT_TRUE(report.contains(shown));
    EXPECT_TRUE(report.contains("Monitor of " + shown));
  }
}

}  // namespace
}  // namespace kestrel
