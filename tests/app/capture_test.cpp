// SPDX-License-Identifier: GPL-3.0-or-later
// Capturing through the window: Start and Stop and their failures, late and stale
// notifications, the device list, boxes that stay open while blocks arrive, a lost device, an
// FFT change mid-capture, repaints limited to what a block changed, a picture that survives being
// covered, the close during a capture, an exception that escapes, and buffers filled on the
// device's own thread.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>
#include <stdexcept>

#include "app/application.h"
#include "app/qt_message_boxes.h"
#include "diagnostics/scripted_process_starter.h"
#include "view/notices.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

const app::MessageBox kReadFailed{"Failed to read block from device", "", app::BoxIcon::Exclamation,
                                  app::BoxOwner::Window};

void expectIdle(app::TForm1& w) {
  EXPECT_FALSE(w.analyser().capturing());
  EXPECT_EQ(w.StartButton->text(), "&Start");
  EXPECT_TRUE(w.DeviceSelectCombo->isEnabled());
  EXPECT_TRUE(w.Samplerate1->menuAction()->isEnabled());
}

// The area each watched widget painted.
class PaintArea final : public QObject {
 public:
  explicit PaintArea(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      area[watched] += static_cast<long>(r.width()) * r.height();
      widest[watched] = std::max(widest[watched], r.right() + 1);
    }
    return false;
  }
  std::map<QObject*, long> area;
  std::map<QObject*, int> widest;  // the rightmost column painted, plus one
};

TEST(WindowCapture, StartAndStopSwitchTheControlsAndBlocksAreDrawn) {
  WindowRig rig(inputs({"Line in"}, sim::sine(1000, 16000)));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  EXPECT_TRUE(w.analyser().capturing());
  EXPECT_EQ(w.StartButton->text(), "&Stop");
  EXPECT_FALSE(w.DeviceSelectCombo->isEnabled());
  EXPECT_FALSE(w.Samplerate1->menuAction()->isEnabled());
  EXPECT_EQ(w.analyser().analysis().average.avgCount, -5);  // a fresh average
  rig.deliver(3);
  // 1 kHz at 21.5 Hz per bin: the trace peaks at x 46, high in the plot.
  const QImage shown = w.Panel1->grab().toImage();
  int top = 387;
  for (int y = 0; y < shown.height(); ++y)
    if (shown.pixel(46, y) == kBlack) top = std::min(top, y);
  EXPECT_LT(top, 200);
  w.StartButton->click();
  expectIdle(w);
  EXPECT_EQ(rig.driver.stats().openHandles, 0);
  EXPECT_TRUE(rig.boxes.shown.empty());
  // Stop leaves the average as it ran; the next Start begins a fresh one.
  ASSERT_NE(w.analyser().analysis().average.avgCount, -5);
  w.StartButton->click();
  EXPECT_EQ(w.analyser().analysis().average.avgCount, -5);
  w.StartButton->click();
  expectIdle(w);
}

// The hand-over as it runs in the program: the device fills buffers on its own thread, at the
// sample rate, and posts; the window's event loop wakes on the queue's descriptor and hands every
// notification to the block handler in order (the ThreadSanitizer build checks the hand-over).
TEST(WindowCapture, BuffersFilledOnTheDevicesOwnThreadReachTheHandlerInOrder) {
  sim::Config config = inputs({"Line in"}, sim::counter());
  config.pacing = sim::Pacing::RealTime;
  WindowRig rig(std::move(config));
  app::TForm1& w = rig.w();
  w.N48kHz1->trigger();
  w.N10241->trigger();  // 512 frames a block: 10.7 ms
  w.StartButton->click();
  ASSERT_TRUE(w.analyser().capturing());
  constexpr int kBlocks = 30;
  int checked = 0;
  bool inOrder = true;
  const bool done = testing::eventually([&] {
    const Analyser& a = w.analyser();
    const std::int32_t handled = a.analysis().average.avgCount + 5;
    if (handled >= 2) {
      // The last block's two halves were successive buffers: the counter runs on across them.
      // (Between blocks the ring already names the next buffer as the current one.)
      const auto last = a.ring().heldPrevious();
      const auto before = a.ring().shadow((a.ring().blockIndex() + 2) % 4);
      const auto expected = static_cast<std::uint16_t>(before[2 * 511] + 1);
      inOrder = inOrder && static_cast<std::uint16_t>(last[0]) == expected;
      ++checked;
    }
    return handled >= kBlocks;
  });
  w.StartButton->click();
  ASSERT_TRUE(done) << "blocks handled: " << w.analyser().analysis().average.avgCount + 5;
  expectIdle(w);
  EXPECT_TRUE(inOrder);
  EXPECT_GT(checked, 0);
  EXPECT_EQ(w.analyser().skippedBlocks(), 0);
  EXPECT_EQ(w.notifications().dropped(), 0u);
  EXPECT_TRUE(rig.boxes.shown.empty());
}

TEST(WindowCapture, EveryStartFailureShowsItsBoxAndLeavesTheWindowIdle) {
  struct Case {
    const char* what;
    void (*inject)(sim::SimulatedDriver&);
    app::MessageBox box;  // the open failure's text is the driver's
  };
  const Case cases[] = {
      {"open",
       [](sim::SimulatedDriver& d) { d.failOpen(MMSYSERR_ALLOCATED); },
       {defaultWaveErrorText(MMSYSERR_ALLOCATED), "Failed to open waveform input device.",
        app::BoxIcon::Exclamation, app::BoxOwner::Application}},
      {"queueing", [](sim::SimulatedDriver& d) { d.failAddBuffer(2, MMSYSERR_NOMEM); },
       kReadFailed},
      {"starting",
       [](sim::SimulatedDriver& d) { d.failStart(MMSYSERR_ERROR); },
       {"Failed to start recording", "", app::BoxIcon::Exclamation, app::BoxOwner::Window}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRig rig(inputs({"Line in"}));
    c.inject(rig.driver);
    rig.w().StartButton->click();
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0], c.box);
    expectIdle(rig.w());
    EXPECT_EQ(rig.driver.stats().openHandles, 0);
    // A later Start works.
    rig.driver.clearFaults();
    rig.w().StartButton->click();
    EXPECT_TRUE(rig.w().analyser().capturing());
  }
  // With no input at all the list is empty and Start names the failure in the driver's words.
  WindowRig none(sim::Config{});
  none.w().StartButton->click();
  ASSERT_EQ(none.boxes.shown.size(), 1u);
  EXPECT_EQ(none.boxes.shown[0].caption, "Failed to open waveform input device.");
  EXPECT_EQ(none.boxes.shown[0].text, defaultWaveErrorText(MMSYSERR_NODRIVER));
}

// The buffers still queued at Stop come back afterwards: they are handled without drawing.
TEST(WindowCapture, NotificationsAfterStopDrawNothing) {
  WindowRig rig(inputs({"Line in"}, sim::noise(3, 8000)));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  rig.deliver(2);
  rig.pump();
  w.StartButton->click();  // the four buffers still queued fill and are announced
  PaintArea paints({w.Panel1, w.BarGraphL, w.BarGraphR});
  rig.pump();
  EXPECT_EQ(w.notifications().size(), 0u);
  EXPECT_TRUE(paints.area.empty());
  EXPECT_EQ(w.analyser().ring().blockIndex(), 2);  // advanced past the four late buffers
}

// Stop then Start at once, with buffers of the first capture still on their way, and Alt+S held
// down (Start, Stop, Start, ... as fast as the keyboard repeats): every block of each capture
// is handled with its own buffer and nothing is skipped.
TEST(WindowCapture, StopThenStartAtOnceKeepsTheRingInStep) {
  WindowRig rig(inputs({"Line in"}, sim::counter()));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  rig.deliver(1);
  for (int press = 0; press < 10; ++press) {
    w.StartButton->click();  // Stop, Start, Stop, ... without the event loop in between
    if (press % 3 == 0) rig.driver.deliverBuffer();
  }
  ASSERT_TRUE(w.analyser().capturing());
  rig.pump();  // the last press's buffer: the first block of the last capture
  EXPECT_EQ(w.analyser().ring().blockIndex(), 1);
  rig.deliver(5);
  EXPECT_EQ(w.analyser().ring().blockIndex(), 2);
  EXPECT_EQ(w.analyser().skippedBlocks(), 0);
  EXPECT_EQ(w.analyser().ring().timedOutWaits(), 0);
  EXPECT_TRUE(rig.boxes.shown.empty());
}

// The list is rebuilt whenever it is looked at, and the selection follows the chosen input itself:
// never another input in its place, without a word.
TEST(WindowCapture, TheDeviceListIsRebuiltWhenLookedAtAndFollowsTheChosenInput) {
  auto focus = [](QWidget* widget) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(widget, &in);
  };
  auto open = [](QComboBox* combo) {
    combo->showPopup();
    combo->hidePopup();
  };
  {  // C chosen, A (in front of it) removed, the list opened: two items, C still selected.
    WindowRig rig(inputs({"A", "B", "C"}));
    QComboBox* combo = rig.w().DeviceSelectCombo;
    combo->setCurrentIndex(2);
    rig.driver.removeInputDevice(0);
    open(combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "C");
  }
  {  // A chosen, C (behind it) removed: A stays selected.
    WindowRig rig(inputs({"A", "B", "C"}));
    rig.driver.removeInputDevice(2);
    open(rig.w().DeviceSelectCombo);
    EXPECT_EQ(rig.w().DeviceSelectCombo->count(), 2);
    EXPECT_EQ(rig.w().DeviceSelectCombo->currentText(), "A");
  }
  {  // Started with no device, one plugged in, the list focused: it appears, selected.
    WindowRig rig(sim::Config{});
    rig.driver.addInputDevice({"USB microphone", kAllWaveFormats, nullptr, {}}, 0);
    focus(rig.w().DeviceSelectCombo);
    EXPECT_EQ(rig.w().DeviceSelectCombo->count(), 1);
    EXPECT_EQ(rig.w().DeviceSelectCombo->currentIndex(), 0);
  }
  {  // B chosen, an input added in front of it while idle: Start records from B, not from A.
    sim::Config config = inputs({"A", "B"});
    config.inputs[1].signal = sim::square(1000);  // only B clips
    WindowRig rig(config);
    app::TForm1& w = rig.w();
    w.DeviceSelectCombo->setCurrentIndex(1);
    rig.driver.addInputDevice({"New", kAllWaveFormats, nullptr, {}}, 0);
    w.StartButton->click();
    ASSERT_TRUE(w.analyser().capturing());
    EXPECT_EQ(w.DeviceSelectCombo->currentIndex(), 2);
    EXPECT_EQ(w.DeviceSelectCombo->currentText(), "B");
    rig.deliver(2);
    EXPECT_EQ(w.view().clipLeft(), kClipLit) << "the blocks come from B";
    w.StartButton->click();
  }
  {  // The chosen input gone: it stays as the unavailable item, and Start refuses it by name.
    WindowRig rig(inputs({"A", "B"}));
    app::TForm1& w = rig.w();
    rig.driver.removeInputDevice(0);
    w.StartButton->click();
    EXPECT_FALSE(w.analyser().capturing());
    EXPECT_EQ(rig.driver.stats().opens, 0) << "nothing opened in its place";
    EXPECT_EQ(w.DeviceSelectCombo->count(), 2);
    EXPECT_EQ(w.DeviceSelectCombo->currentText(), "A (unavailable)");
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0], unavailableInputBox("A"));
    // Another input picked: Start opens it.
    w.DeviceSelectCombo->setCurrentIndex(0);
    w.StartButton->click();
    EXPECT_TRUE(w.analyser().capturing());
    EXPECT_EQ(w.DeviceSelectCombo->count(), 1) << "the unavailable item is gone with the choice";
    w.StartButton->click();
  }
  {  // No sound server: no selection, and Start passes -1 (no input to open).
    WindowRig rig(inputs({"A"}));
    rig.driver.removeInputDevice(0);
    open(rig.w().DeviceSelectCombo);
    EXPECT_EQ(rig.w().DeviceSelectCombo->currentIndex(), -1);
    rig.w().StartButton->click();
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].text, defaultWaveErrorText(MMSYSERR_NODRIVER));
  }
}

// A device chosen in the open list stays chosen: the focus coming back to the list as it closes
// is no entering of the list, so it reads nothing and keeps the pick; Start opens that device.
TEST(WindowCapture, ADeviceChosenInTheOpenListIsTheOneStartOpens) {
  sim::Config config = inputs({"A", "B", "C"});
  config.inputs[1].signal = sim::square(1000);  // only B clips
  WindowRig rig(config);
  app::TForm1& w = rig.w();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QComboBox* combo = w.DeviceSelectCombo;
  // Opened by a click, as a user does, while another control has the focus.
  auto openList = [&] {
    w.StartButton->setFocus();
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(combo->view()->isVisible());
  };
  struct Close {
    const char* how;
    Qt::Key key;
    int chosen;
  };
  const Close closes[] = {{"Escape", Qt::Key_Escape, 0}, {"Down and Return", Qt::Key_Down, 1}};
  for (const Close& close : closes) {
    SCOPED_TRACE(close.how);
    combo->setCurrentIndex(0);
    openList();
    const int reads = rig.driver.stats().inputCounts;
    QTest::keyClick(combo->view(), close.key);
    if (close.key != Qt::Key_Escape) QTest::keyClick(combo->view(), Qt::Key_Return);
    rig.pump();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentIndex(), close.chosen);
    EXPECT_EQ(rig.driver.stats().inputCounts, reads) << "closing the list reads nothing";
  }
  // B chosen last.
  w.StartButton->click();
  ASSERT_TRUE(w.analyser().capturing());
  EXPECT_EQ(combo->currentText(), "B");
  rig.deliver(2);
  EXPECT_EQ(w.view().clipLeft(), kClipLit) << "the blocks come from B";
  w.StartButton->click();
}

// A box open over a running capture: blocks keep being handled and drawn behind it.
TEST(WindowCapture, BlocksAreDrawnWhileABoxIsOpen) {
  WindowRig rig(inputs({"Line in"}, sim::noise(5, 8000)));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  int handled = 0;
  rig.boxes.whileOpen = [&] {
    PaintArea paints({w.Panel1});
    const int before = rig.driver.stats().delivered;
    rig.deliver(4);
    handled = rig.driver.stats().delivered - before;
    EXPECT_GT(paints.area[w.Panel1], 0);
  };
  w.About1->trigger();
  EXPECT_EQ(handled, 4);
  EXPECT_TRUE(w.analyser().capturing());
}

// The same with the real box: a modal QMessageBox runs its own event loop.
TEST(WindowCapture, ARealModalBoxKeepsTheCaptureRunning) {
  sim::SimulatedDriver driver(inputs({"Line in"}, sim::noise(5, 8000)));
  app::QtMessageBoxes boxes;
  ScriptedProcessStarter starter;
  app::TForm1 w(driver, boxes, starter);
  boxes.setWindow(&w);
  w.show();
  w.StartButton->click();
  int blocks = 0;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < 6; ++i) {
      driver.deliverBuffer();
      QCoreApplication::processEvents();
    }
    blocks = driver.stats().delivered;
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    box->close();
  });
  w.Releasenotes1->trigger();  // returns when the box is closed
  EXPECT_EQ(blocks, 6);
  EXPECT_EQ(w.analyser().ring().blockIndex(), 2);  // six blocks handled inside the box's loop
  w.close();
}

TEST(WindowCapture, ALostDeviceEndsTheCaptureWithOneBox) {
  {  // The device unplugged, another still there: the device went.
    WindowRig rig(inputs({"USB", "Line in"}));
    rig.w().StartButton->click();
    rig.deliver(2);
    rig.driver.removeInputDevice(0);
    rig.pump();
    expectIdle(rig.w());
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].caption, "Capture stopped");
    EXPECT_NE(rig.boxes.shown[0].text.find("input device has gone away"), std::string::npos);
    EXPECT_EQ(rig.driver.stats().openHandles, 0);
    // The list says so at once, and Start refuses the lost input rather than open another.
    EXPECT_EQ(rig.w().DeviceSelectCombo->currentText(), "USB (unavailable)");
    const int opens = rig.driver.stats().opens;
    rig.w().StartButton->click();
    ASSERT_EQ(rig.boxes.shown.size(), 2u);
    EXPECT_EQ(rig.boxes.shown[1], unavailableInputBox("USB"));
    EXPECT_EQ(rig.driver.stats().opens, opens);
  }
  {  // A block queued before the loss is handled first: its requeue fails, and adds no box.
    WindowRig rig(inputs({"USB"}));
    rig.w().StartButton->click();
    rig.deliver(1);
    rig.driver.deliverBuffer();  // announced, not yet handled
    rig.driver.removeInputDevice(0);
    rig.pump();
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].caption, "Capture stopped");
    // Nothing left to list: the whole sound system went.
    EXPECT_NE(rig.boxes.shown[0].text.find("sound server has gone away"), std::string::npos);
    expectIdle(rig.w());
  }
  {  // A requeue failed and its box is open when the loss arrives: that box tells of the loss.
    WindowRig rig(inputs({"USB", "Line in"}));
    rig.w().StartButton->click();
    rig.deliver(1);
    rig.driver.failAddBuffer(1, MMSYSERR_NOMEM);
    rig.boxes.whileOpen = [&] {
      rig.driver.removeInputDevice(0);
      rig.pump();
    };
    rig.deliver(1);
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0], kReadFailed);
    ASSERT_EQ(rig.boxes.replaced.size(), 1u);
    EXPECT_EQ(rig.boxes.replaced[0].caption, "Capture stopped");
    expectIdle(rig.w());
  }
}

// A requeue that fails for another reason shows its box; the capture goes on, one block behind.
TEST(WindowCapture, ARequeueFailureShowsItsBoxAndTheCaptureGoesOn) {
  WindowRig rig(inputs({"Line in"}, sim::noise(1, 4000)));
  rig.w().StartButton->click();
  rig.deliver(2);
  rig.driver.failAddBuffer(1, MMSYSERR_NOMEM);
  rig.deliver(3);
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0], kReadFailed);
  EXPECT_TRUE(rig.w().analyser().capturing());
}

TEST(WindowCapture, AnFftSizeChangeDuringACaptureReachesTheNextBlocks) {
  WindowRig rig(inputs({"Line in"}, sim::counter()));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  rig.deliver(1);
  for (const WAVEHDR& h : w.analyser().ring().headers()) EXPECT_EQ(h.dwBufferLength, 4096u);
  w.N40961->trigger();
  rig.deliver(4);
  for (const WAVEHDR& h : w.analyser().ring().headers()) EXPECT_EQ(h.dwBufferLength, 8192u);
  EXPECT_EQ(w.view().bandwidthLabel(), "(Approx 11Hz bandwidth per FFT-bin)");
  EXPECT_EQ(w.BandwidthLabel->text(), "(Approx 11Hz bandwidth per FFT-bin)");
}

// A block repaints the strips it drew and the bars, nothing else of the window.
TEST(WindowCapture, ABlockRepaintsOnlyWhatItChanged) {
  WindowRig rig(inputs({"Line in"}, sim::noise(9, 3000)));
  app::TForm1& w = rig.w();
  w.N10241->trigger();  // 512 bins: the strips end at x 514 of 948
  w.StartButton->click();
  rig.deliver(2);
  PaintArea paints({w.client, w.GroupBox4, w.GroupBox1, w.Image1, w.Image2, w.Panel1, w.BarGraphL,
                    w.BarGraphR, w.StartButton});
  rig.deliver(5);
  EXPECT_GT(paints.area[w.Panel1], 0);
  EXPECT_LE(paints.widest[w.Panel1], 515);
  EXPECT_GT(paints.area[w.BarGraphL], 0);
  EXPECT_LE(paints.area[w.BarGraphL], 5 * 291 * 9);
  for (QWidget* still : {static_cast<QWidget*>(w.client), static_cast<QWidget*>(w.GroupBox4),
                         static_cast<QWidget*>(w.GroupBox1), static_cast<QWidget*>(w.Image1),
                         static_cast<QWidget*>(w.Image2), static_cast<QWidget*>(w.StartButton)}) {
    EXPECT_EQ(paints.area[still], 0) << still->objectName().toStdString();
  }
}

// What the window shows lives in its surfaces: repainting it all, minimising and restoring,
// shows the same picture, the spectrogram's history included.
TEST(WindowCapture, ThePictureSurvivesRepaintsAndMinimising) {
  WindowRig rig(inputs({"Line in"}, sim::sines({{700.0, 9000.0}, {3000.0, 4000.0}})));
  app::TForm1& w = rig.w();
  w.SpectrogramV1->trigger();
  w.StartButton->click();
  rig.deliver(30);
  w.StartButton->click();
  rig.pump();
  const QImage before = w.grab().toImage();
  w.showMinimized();
  rig.pump();
  w.showNormal();
  w.repaint();
  rig.pump();
  EXPECT_EQ(w.grab().toImage(), before);
}

TEST(WindowCapture, ClosingDuringACaptureClosesTheDevice) {
  WindowRig rig(inputs({"Line in"}, sim::noise(2, 1000)));
  rig.w().StartButton->click();
  rig.deliver(2);
  rig.w().close();
  EXPECT_FALSE(rig.w().analyser().capturing());
  EXPECT_EQ(rig.driver.stats().openHandles, 0);
  EXPECT_EQ(rig.driver.stats().closes, 1);
}

// An object whose event handler throws.
class Thrower final : public QObject {
 public:
  explicit Thrower(bool standard) : standard_(standard) {}
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (standard_) throw std::runtime_error("the thrown text");
    throw 42;
  }

 private:
  bool standard_;
};

// Prints each box on stderr, for the death test to read.
struct PrintingBoxes final : app::MessageBoxes {
  void show(const app::MessageBox& box) override {
    std::fprintf(stderr, "box [%s] [%s]\n", box.caption.c_str(), box.text.c_str());
  }
  bool replaceOpen(const app::MessageBox&) override { return false; }
};

void throwInTheEventLoop(bool standard) {
  auto* application = static_cast<app::Application*>(QCoreApplication::instance());
  PrintingBoxes boxes;
  application->setMessageBoxes(&boxes);
  Thrower thrower(standard);
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  const int status = QCoreApplication::exec();
  std::fprintf(stderr, "exec returned %d\n", status);
  // Straight out, as main returns exec's status: the test's application object and its font
  // caches are still alive here, which a leak checker at exit would take for leaks.
  std::_Exit(status);
}

// An exception that escapes an event handler is shown with its text (empty for one that is not
// a standard exception), and the program ends with status 0.
TEST(WindowDeathTest, AnEscapingExceptionIsShownAndTheProgramEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(throwInTheEventLoop(true), ::testing::ExitedWithCode(0),
              "box \\[Kestrel\\] \\[the thrown text\\]\nexec returned 0");
  EXPECT_EXIT(throwInTheEventLoop(false), ::testing::ExitedWithCode(0),
              "box \\[Kestrel\\] \\[\\]\nexec returned 0");
}

}  // namespace
}  // namespace kestrel
