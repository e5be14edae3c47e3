// SPDX-License-Identifier: GPL-3.0-or-later
// The window's user actions as the driver sees them: everything one click, command or the
// start-up asks of the sound server is one action (one budget), a click on the closed device list
// included, whose focus and drop-down read the list twice; nothing the window asks is asked
// outside one; and the wait for the user at a box or dialog is outside every action.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/tform2.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

TEST(WindowServerActions, EachUserActionIsOneActionOnTheDriver) {
  sim::Config config = inputs({"Line in", "Microphone"}, sim::noise(3, 6000));
  config.inputs[0].mixer = 1;
  config.outputs.push_back({"Speakers"});
  WindowRig rig(config);
  app::TForm1& w = rig.w();
  app::TForm2 dialog(&w);
  w.setCapabilitiesDialog(&dialog);
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto stats = [&] { return rig.driver.stats(); };
  EXPECT_EQ(stats().actions, 1);  // the start-up's refresh

  // A click on the closed list while another control has the focus: both events, one action.
  w.StartButton->setFocus();
  const int counts = stats().inputCounts;
  QTest::mouseClick(w.DeviceSelectCombo, Qt::LeftButton);
  EXPECT_EQ(stats().inputCounts, counts + 2) << "the focus and the drop-down each read the list";
  EXPECT_EQ(stats().actions, 2);
  w.DeviceSelectCombo->hidePopup();
  rig.pump();

  // Start: the refresh and the opening. The blocks and Stop ask nothing of the server.
  w.StartButton->click();
  ASSERT_TRUE(w.analyser().capturing());
  rig.deliver(3);
  w.StartButton->click();
  rig.pump();
  EXPECT_EQ(stats().actions, 3);

  // While a box or the dialog waits for the user, no action is open.
  int openWhileShown = -1;
  rig.boxes.whileOpen = [&] { openWhileShown = stats().openActions; };
  w.LaunchRecordingmixer1->trigger();  // no mixer program: the "Minor problem" box
  EXPECT_EQ(openWhileShown, 0);
  rig.pump();
  EXPECT_EQ(stats().actions, 4);

  openWhileShown = -1;
  QTimer::singleShot(0, [&] {
    openWhileShown = stats().openActions;
    dialog.Button1->click();
  });
  w.Devicecapabilities1->trigger();
  EXPECT_EQ(openWhileShown, 0);
  rig.pump();
  EXPECT_EQ(stats().actions, 5);

  // A device lost during a capture: the box asks whether the server is still there.
  w.StartButton->click();
  rig.pump();
  openWhileShown = -1;
  rig.boxes.whileOpen = [&] { openWhileShown = stats().openActions; };
  rig.driver.removeInputDevice(0);
  rig.pump();
  ASSERT_FALSE(w.analyser().capturing());
  EXPECT_EQ(openWhileShown, 0);
  EXPECT_EQ(stats().actions, 7);
  EXPECT_EQ(stats().openActions, 0);

  EXPECT_EQ(stats().queriesOutsideActions, 0);
  EXPECT_EQ(rig.boxes.shown.size(), 2u);  // the Mixer's and the lost device's
}

}  // namespace
}  // namespace kestrel
