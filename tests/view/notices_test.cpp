// SPDX-License-Identifier: GPL-3.0-or-later
// Which box each capture failure shows, decided without a window.
#include "view/notices.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Started gives no box. An open failure shows the device's own text under a fixed caption, owned
// by the application. Queue and start failures have fixed text, no caption, and are owned by the
// window.
TEST(Notices, EachStartOutcomeShowsItsBox) {
  EXPECT_FALSE(startBox({StartOutcome::Started, MMSYSERR_NOERROR, ""}));

  const auto open = startBox({StartOutcome::OpenFailed, MMSYSERR_BADDEVICEID, "No such input."});
  ASSERT_TRUE(open);
  EXPECT_EQ(*open, (MessageBox{"No such input.", "Failed to open waveform input device.",
                               BoxIcon::Exclamation, BoxOwner::Application}));

  const auto queue = startBox({StartOutcome::QueueFailed, MMSYSERR_NOMEM, ""});
  ASSERT_TRUE(queue);
  EXPECT_EQ(*queue, (MessageBox{"Failed to read block from device", "", BoxIcon::Exclamation,
                                BoxOwner::Window}));

  const auto start = startBox({StartOutcome::StartFailed, MMSYSERR_ERROR, ""});
  ASSERT_TRUE(start);
  EXPECT_EQ(*start,
            (MessageBox{"Failed to start recording", "", BoxIcon::Exclamation, BoxOwner::Window}));
}

TEST(Notices, ARequeueFailsSilentlyOnlyWhenTheDeviceHasGone) {
  // Those codes come with the device's loss, which has a box of its own.
  for (const MMRESULT gone : {MMSYSERR_NODEVICE, MMSYSERR_INVALHANDLE, MMSYSERR_NODRIVER}) {
    EXPECT_FALSE(requeueFailureBox(gone)) << gone;
  }
  // Any other requeue code, including an unprepared header, gets the same text and window owner as
  // a queue failure at start.
  for (const MMRESULT other : {MMSYSERR_ERROR, MMSYSERR_NOMEM, WAVERR_UNPREPARED}) {
    const auto box = requeueFailureBox(other);
    ASSERT_TRUE(box) << other;
    EXPECT_EQ(box->text, "Failed to read block from device");
    EXPECT_EQ(box->owner, BoxOwner::Window);
  }
}

// The argument picks the wording: true names the input device and false names the sound server.
TEST(Notices, ALostDeviceSaysWhetherTheServerWentToo) {
  const MessageBox device = deviceLostBox(true);
  const MessageBox server = deviceLostBox(false);
  EXPECT_EQ(device.caption, "Capture stopped");
  EXPECT_NE(device.text.find("input device has gone away"), std::string::npos);
  EXPECT_NE(server.text.find("sound server has gone away"), std::string::npos);
  EXPECT_EQ(server.icon, BoxIcon::Exclamation);
}

// The input's name appears in double quotes inside the text, next to the suggestion to pick
// another input.
TEST(Notices, AnUnavailableInputIsNamed) {
  const MessageBox box = unavailableInputBox("Monitor of Bravo");
  EXPECT_NE(box.text.find("\"Monitor of Bravo\""), std::string::npos);
  EXPECT_NE(box.text.find("another input"), std::string::npos);
  EXPECT_EQ(box.icon, BoxIcon::Exclamation);
}

}  // namespace
}  // namespace kestrel
