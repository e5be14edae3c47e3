// SPDX-License-Identifier: GPL-3.0-or-later
// The device list's selection against a real server: an input's identity is the server's source
// name, and the chosen input stays selected when another is listed in front of it, and shows as
// unavailable when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "capture/device_list.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "live_rig.h"
#include "pulse_server.h"

namespace kestrel::testing {
namespace {

TEST(PulseDeviceSelection, FollowsTheSourceNameWhenAnInputIsListedInFront) {
  PulseServer& server = sharedServer();
  pulse::PulseOptions options;
  options.server = server.address();
  pulse::PulseDriver driver(options);

  DeviceSelection selection;
  DeviceListItems shown = selection.refresh(driver);
  const DeviceId second = findInput(driver, "Monitor of KestrelSecond");
  ASSERT_GE(second, 0);
  selection.choose(second);
  EXPECT_EQ(selection.chosenId(), "second.monitor");
  WAVEINCAPS caps;
  ASSERT_EQ(driver.waveInGetDevCaps(second, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.szId, "second.monitor");
  EXPECT_EQ(caps.szPname, "Monitor of KestrelSecond");

  // A new sink made the default: its monitor leads the list, and every other input moves down.
  std::string module;
  ASSERT_EQ(server.pactl("load-module module-null-sink sink_name=front "
                         "sink_properties=device.description=KestrelFront",
                         &module),
            0)
      << module;
  // Whatever happens below, the shared server is left as the other tests expect it.
  struct Restore {
    PulseServer& server;
    std::string module;
    ~Restore() {
      server.pactl("set-default-source test.monitor");
      if (!module.empty()) server.pactl("unload-module " + module);
    }
  } restore{server, module};
  ASSERT_EQ(server.pactl("set-default-source front.monitor"), 0);
  shown = selection.refresh(driver);
  ASSERT_EQ(shown.items.at(0), "Monitor of KestrelFront");
  ASSERT_GE(shown.selected, 0);
  EXPECT_EQ(shown.items.at(static_cast<std::size_t>(shown.selected)), "Monitor of KestrelSecond");
  EXPECT_EQ(shown.selected, second + 1);
  const StartInput start = selection.startInput();
  ASSERT_TRUE(start.available);
  EXPECT_EQ(start.id, second + 1);
  WaveRig rig(driver);
  EXPECT_EQ(rig.open(start.id), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.waveInClose(rig.handle), MMSYSERR_NOERROR);
  rig.handle = kNoWaveIn;

  // The chosen one goes: it stays selected, marked, after the live inputs; Start refuses it.
  ASSERT_EQ(server.pactl("set-default-source test.monitor"), 0);
  shown = selection.refresh(driver);
  const auto front = std::find(shown.items.begin(), shown.items.end(), "Monitor of KestrelFront");
  ASSERT_NE(front, shown.items.end());
  selection.choose(static_cast<std::int32_t>(front - shown.items.begin()));
  ASSERT_EQ(selection.chosenId(), "front.monitor");
  ASSERT_EQ(server.pactl("unload-module " + module), 0);
  restore.module.clear();
  shown = selection.refresh(driver);
  ASSERT_FALSE(shown.items.empty());
  EXPECT_EQ(shown.items.back(), "Monitor of KestrelFront (unavailable)");
  EXPECT_EQ(shown.selected, static_cast<std::int32_t>(shown.items.size()) - 1);
  EXPECT_FALSE(selection.startInput().available);
  EXPECT_EQ(selection.mixerDevice(), WAVE_MAPPER);
}

}  // namespace
}  // namespace kestrel::testing
