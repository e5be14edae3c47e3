// SPDX-License-Identifier: GPL-3.0-or-later
// The Help and Mixer commands in the window: the capabilities dialog with the report, modal
// while a capture goes on drawing behind it, and the Mixer command's attempts and messages.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/tform2.h"
#include "diagnostics/capabilities_report.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::WindowRig;

// Builds a configuration with one input, "Line in", that accepts every wave format and carries
// noise, with the given mixer id or none, plus one output, "Speakers".
sim::Config inputWithMixer(std::optional<MixerId> mixer) {
  sim::Config config;
  config.inputs.push_back({"Line in", kAllWaveFormats, sim::noise(4, 6000), mixer});
  config.outputs.push_back({"Speakers"});
  return config;
}

// The recording mixer is tried first and the terminal mixer only if that fails; both get "-R" and
// "-D" followed by the input's mixer id, so mixer 2 gives "-D2".
TEST(WindowMixer, TriesBothMixersInOrderAndSaysWhenNeitherStarts) {
  struct Case {
    const char* what;
    std::map<std::string, ProcessStart> programs;
    std::size_t attempts;
    bool minorProblem;
  };
  // In each case only the listed programs report Started; with the empty map neither starts, which
  // is why that case expects two attempts and a message.
  const Case cases[] = {
      {"the first starts", {{"kestrel-recording-mixer", ProcessStart::Started}}, 1, false},
      {"the second starts", {{"kestrel-terminal-mixer", ProcessStart::Started}}, 2, false},
      {"neither starts", {}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRig rig(inputWithMixer(2));
    // The starter is replaced before the command is triggered, so the calls recorded are those of
    // this case alone.
    rig.starter = ScriptedProcessStarter(c.programs);
    rig.w().LaunchRecordingmixer1->trigger();
    ASSERT_EQ(rig.starter.calls().size(), c.attempts);
    EXPECT_EQ(rig.starter.calls()[0],
              (std::vector<std::string>{"kestrel-recording-mixer", "-R", "-D2"}));
    if (c.attempts == 2) {
      EXPECT_EQ(rig.starter.calls()[1],
                (std::vector<std::string>{"kestrel-terminal-mixer", "-R", "-D2"}));
    }
    // Only when both attempts fail does a box appear, with the exclamation icon.
    if (c.minorProblem) {
      ASSERT_EQ(rig.boxes.shown.size(), 1u);
      EXPECT_EQ(rig.boxes.shown[0].caption, "Minor problem");
      EXPECT_EQ(rig.boxes.shown[0].icon, app::BoxIcon::Exclamation);
      EXPECT_EQ(rig.boxes.shown[0].text,
                "Can't seem to open the Windows mixer (SndVol32.exe or SndVol.exe) - sorry");
    } else {
      EXPECT_TRUE(rig.boxes.shown.empty());
    }
  }
}

// With no mixer id, nothing is started and an information box owned by the application is shown
// instead.
TEST(WindowMixer, AnInputWithoutAMixerGetsTheNotification) {
  WindowRig rig(inputWithMixer(std::nullopt));
  rig.w().LaunchRecordingmixer1->trigger();
  EXPECT_TRUE(rig.starter.calls().empty());
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(
      rig.boxes.shown[0],
      (app::MessageBox{"There doesn't appear to be a 'mixer' for the selected input device.",
                       "Notification", app::BoxIcon::Information, app::BoxOwner::Application}));
}

// The device is added after the window started, so the "-D3" in the call shows that the command
// refreshed the device list before reading the selected input's mixer.
TEST(WindowMixer, TheListIsRefreshedFirst) {
  WindowRig rig(sim::Config{});  // no input when the window started
  rig.driver.addInputDevice({"USB", kAllWaveFormats, nullptr, MixerId{3}}, 0);
  rig.starter = ScriptedProcessStarter({{"kestrel-recording-mixer", ProcessStart::Started}});
  rig.w().LaunchRecordingmixer1->trigger();
  EXPECT_EQ(rig.w().DeviceSelectCombo->currentIndex(), 0);
  ASSERT_EQ(rig.starter.calls().size(), 1u);
  EXPECT_EQ(rig.starter.calls()[0].back(), "-D3");
}

TEST(WindowCapabilities, TheDialogHasItsDesign) {
  app::TForm2 dialog;
  EXPECT_EQ(dialog.objectName(), "Form2");
  EXPECT_EQ(dialog.windowTitle(), "Audio device capabilities");
  EXPECT_EQ(dialog.size(), QSize(521, 309));
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // not resizable
  EXPECT_EQ(dialog.Memo1->geometry(), QRect(8, 8, 505, 249));
  EXPECT_TRUE(dialog.Memo1->isReadOnly());
  EXPECT_EQ(dialog.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(dialog.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(dialog.Button1->geometry(), QRect(232, 272, 75, 25));
  EXPECT_EQ(dialog.Button1->text(), "&OK");
  EXPECT_TRUE(dialog.isHidden());
}

// The Help command fills the dialog with the report and shows it modally; a capture goes on
// drawing behind it until OK is pressed.
TEST(WindowCapabilities, HelpShowsTheReportModallyWhileBlocksAreDrawn) {
  WindowRig rig(inputWithMixer(2));
  app::TForm1& w = rig.w();
  app::TForm2 dialog(&w);
  w.setCapabilitiesDialog(&dialog);
  w.StartButton->click();
  int delivered = 0;
  bool modal = false;
  // The zero-delay timer fires inside the dialog's own event loop, which the trigger below starts;
  // it checks the modality, delivers three blocks and presses OK, and without that click the
  // trigger would never return.
  QTimer::singleShot(0, [&] {
    modal = QApplication::activeModalWidget() == &dialog;
    rig.deliver(3);
    delivered = rig.driver.stats().delivered;
    dialog.Button1->click();
  });
  w.Devicecapabilities1->trigger();  // returns when OK is pressed
  EXPECT_TRUE(modal);
  EXPECT_EQ(delivered, 3);
  // A block index of 3 shows that the blocks delivered while the dialog was up were analysed, not
  // just queued.
  EXPECT_EQ(w.analyser().ring().blockIndex(), 3);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<std::string> report = capabilitiesReport(rig.driver);
  const QStringList lines = dialog.Memo1->toPlainText().split('\n');
  // The memo holds one line for each report line, joined by newlines, so the counts and each line
  // must match.
  ASSERT_EQ(static_cast<std::size_t>(lines.size()), report.size());
  for (std::size_t i = 0; i < report.size(); ++i)
    EXPECT_EQ(lines[static_cast<int>(i)].toStdString(), report[i]);
  EXPECT_EQ(lines[0].toStdString(), report[0]);
  EXPECT_TRUE(lines.contains("Line in"));
}

}  // namespace
}  // namespace kestrel
