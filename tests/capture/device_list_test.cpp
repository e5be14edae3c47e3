// SPDX-License-Identifier: GPL-3.0-or-later
// The device list's rules: names in id order with an item for every id, and the selection that
// follows the chosen input's identity.
#include "capture/device_list.h"

#include <gtest/gtest.h>

#include <set>

#include "capture/drivers/simulated/simulated_driver.h"
#include "common/wave_rig.h"

namespace kestrel {
namespace {

using testing::WaveRig;

TEST(DeviceList, NamesInIdOrder) {
  sim::Config config;
  config.inputs.push_back({"Line in", kAllWaveFormats, nullptr, {}});
  config.inputs.push_back({"Line in", kAllWaveFormats, nullptr, {}});  // not made unique
  config.inputs.push_back({"USB microphone", kAllWaveFormats, nullptr, {}});
  sim::SimulatedDriver driver(std::move(config));
  EXPECT_EQ(inputDeviceNames(driver),
            (std::vector<std::string>{"Line in", "Line in", "USB microphone"}));
  driver.removeInputDevice(0);
  EXPECT_EQ(inputDeviceNames(driver), (std::vector<std::string>{"Line in", "USB microphone"}));
  EXPECT_TRUE(inputDeviceNames(*std::make_unique<sim::SimulatedDriver>(sim::Config{})).empty());
}

sim::InputDevice input(const char* name, const char* id) {
  sim::InputDevice device;
  device.name = name;
  device.id = id;
  return device;
}

sim::Config inputs(std::initializer_list<sim::InputDevice> devices) {
  sim::Config config;
  config.inputs = devices;
  return config;
}

using Items = std::vector<std::string>;

// Alpha, Bravo, Charlie; Bravo chosen.
struct DeviceSelectionOfBravo : ::testing::Test {
  sim::SimulatedDriver driver{
      inputs({input("Alpha", "alpha"), input("Bravo", "bravo"), input("Charlie", "charlie")})};
  DeviceSelection selection;

  void SetUp() override {
    selection.refresh(driver);
    selection.choose(1);
  }
};

TEST(DeviceSelection, StartsOnTheFirstInputAndFollowsThePick) {
  sim::SimulatedDriver driver(inputs({input("Alpha", "alpha"), input("Bravo", "bravo")}));
  DeviceSelection selection;
  const DeviceListItems first = selection.refresh(driver);
  EXPECT_EQ(first.items, (Items{"Alpha", "Bravo"}));
  EXPECT_EQ(first.selected, 0);
  EXPECT_TRUE(first.serverReachable);
  EXPECT_EQ(selection.startInput().id, 0);
  selection.choose(1);
  EXPECT_EQ(selection.shown().selected, 1);
  EXPECT_EQ(selection.chosenId(), "bravo");
  EXPECT_EQ(selection.startInput().id, 1);
  EXPECT_EQ(selection.mixerDevice(), 1);
  selection.choose(2);  // not an item: nothing changes
  selection.choose(-1);
  EXPECT_EQ(selection.startInput().id, 1);
}

TEST_F(DeviceSelectionOfBravo, AnInputAddedInFrontWhileIdleMovesTheSelectionWithIt) {
  driver.addInputDevice(input("Zulu", "zulu"), 0);
  const DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Zulu", "Alpha", "Bravo", "Charlie"}));
  EXPECT_EQ(rebuilt.selected, 2);
  const StartInput start = selection.startInput();
  EXPECT_TRUE(start.available);
  EXPECT_EQ(start.id, 2);  // Bravo's id now, not its neighbour's
  WaveRig rig(driver);
  ASSERT_EQ(rig.open(start.id), MMSYSERR_NOERROR);
  WAVEINCAPS opened;
  ASSERT_EQ(driver.waveInGetDevCaps(start.id, opened), MMSYSERR_NOERROR);
  EXPECT_EQ(opened.szId, "bravo");
}

TEST_F(DeviceSelectionOfBravo, InputsRemovedInFrontOrBehindLeaveTheSelectionOnIt) {
  driver.removeInputDevice(2);  // Charlie, behind it
  DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Alpha", "Bravo"}));
  EXPECT_EQ(rebuilt.selected, 1);  // not clamped onto anything: it is still there
  driver.removeInputDevice(0);     // Alpha, in front
  rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Bravo"}));
  EXPECT_EQ(rebuilt.selected, 0);
  EXPECT_EQ(selection.startInput().id, 0);
  EXPECT_EQ(selection.mixerDevice(), 0);
}

TEST_F(DeviceSelectionOfBravo, ALostInputStaysSelectedAsUnavailableAndStartRefusesIt) {
  driver.removeInputDevice(1);
  const DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Alpha", "Charlie", "Bravo (unavailable)"}));
  EXPECT_EQ(rebuilt.selected, 2);
  const StartInput start = selection.startInput();
  EXPECT_FALSE(start.available);
  EXPECT_EQ(start.name, "Bravo");
  EXPECT_NE(start.id, 0);                           // never the neighbour that took its place ...
  EXPECT_EQ(selection.mixerDevice(), WAVE_MAPPER);  // ... and no mixer of its own
  // Every later rebuild keeps it so, until the user picks another input.
  EXPECT_EQ(selection.refresh(driver).selected, 2);
  EXPECT_FALSE(selection.startInput().available);
  selection.choose(1);
  EXPECT_EQ(selection.startInput().id, 1);
  EXPECT_EQ(selection.chosenId(), "charlie");
  selection.choose(2);  // the unavailable item, still in the list, picked again
  EXPECT_FALSE(selection.startInput().available);
  EXPECT_EQ(selection.refresh(driver).items, (Items{"Alpha", "Charlie", "Bravo (unavailable)"}));
  selection.choose(0);
  EXPECT_EQ(selection.refresh(driver).items, (Items{"Alpha", "Charlie"}));  // Bravo forgotten
  EXPECT_EQ(selection.shown().selected, 0);
}

TEST_F(DeviceSelectionOfBravo, ALostInputThatComesBackIsLiveAndSelectedAgain) {
  driver.removeInputDevice(1);
  ASSERT_EQ(selection.refresh(driver).selected, 2);
  driver.addInputDevice(input("Delta", "delta"), 0);
  driver.addInputDevice(input("Bravo", "bravo"), WAVE_MAPPER);
  const DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Delta", "Alpha", "Charlie", "Bravo"}));
  EXPECT_EQ(rebuilt.selected, 3);
  EXPECT_EQ(selection.startInput().id, 3);
  EXPECT_TRUE(selection.startInput().available);
}

// The simulated driver with no input at all answers as a missing sound system does.
TEST_F(DeviceSelectionOfBravo, WithNoSoundSystemTheListIsEmptyAndTheChoiceWaitsForItsReturn) {
  for (int i = 0; i < 3; ++i) driver.removeInputDevice(0);
  const DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_FALSE(rebuilt.serverReachable);
  EXPECT_TRUE(rebuilt.items.empty());
  EXPECT_EQ(rebuilt.selected, -1);
  EXPECT_TRUE(selection.startInput().available);  // Start lets the driver say there is none
  EXPECT_EQ(selection.startInput().id, WAVE_MAPPER);
  EXPECT_EQ(selection.mixerDevice(), WAVE_MAPPER);
  driver.addInputDevice(input("Alpha", "alpha"), WAVE_MAPPER);
  EXPECT_EQ(selection.refresh(driver).items, (Items{"Alpha", "Bravo (unavailable)"}));
  EXPECT_EQ(selection.shown().selected, 1);
  driver.addInputDevice(input("Bravo", "bravo"), WAVE_MAPPER);
  EXPECT_EQ(selection.refresh(driver).selected, 1);
  EXPECT_EQ(selection.startInput().id, 1);
}

TEST(DeviceSelection, AnEmptyListHasNoSelectionAndStartUsesTheDefaultInput) {
  sim::SimulatedDriver driver(sim::Config{});
  DeviceSelection selection;
  const DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_TRUE(rebuilt.items.empty());
  EXPECT_EQ(rebuilt.selected, -1);
  // The simulated driver with no input at all answers as a missing sound system does.
  EXPECT_FALSE(rebuilt.serverReachable);
  EXPECT_TRUE(selection.startInput().available);
  EXPECT_EQ(selection.startInput().id, WAVE_MAPPER);
  EXPECT_EQ(selection.mixerDevice(), WAVE_MAPPER);
  // Inputs that appear later: the first is selected, as at start-up.
  driver.addInputDevice(input("Alpha", "alpha"), 0);
  EXPECT_EQ(selection.refresh(driver).selected, 0);
  EXPECT_EQ(selection.startInput().id, 0);
}

TEST(DeviceSelection, InputsWithTheSameNameAreToldApartByIdentity) {
  sim::SimulatedDriver driver(inputs({input("Line in", "card1"), input("Line in", "card2")}));
  DeviceSelection selection;
  selection.refresh(driver);
  selection.choose(1);
  driver.addInputDevice(input("Line in", "card3"), 0);
  DeviceListItems rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Line in", "Line in", "Line in"}));
  EXPECT_EQ(rebuilt.selected, 2);
  driver.removeInputDevice(2);  // the chosen one; its namesakes remain
  rebuilt = selection.refresh(driver);
  EXPECT_EQ(rebuilt.items, (Items{"Line in", "Line in", "Line in (unavailable)"}));
  EXPECT_EQ(rebuilt.selected, 2);
  EXPECT_FALSE(selection.startInput().available);
}

TEST(DeviceSelection, TheSimulatedDriverGivesEveryInputAnIdentityOfItsOwn) {
  sim::SimulatedDriver driver(inputs({input("Line in", ""), input("Line in", "")}));
  driver.addInputDevice(input("Line in", ""), 0);
  std::set<std::string> ids;
  for (DeviceId id = 0; id < 3; ++id) {
    WAVEINCAPS caps;
    ASSERT_EQ(driver.waveInGetDevCaps(id, caps), MMSYSERR_NOERROR);
    EXPECT_FALSE(caps.szId.empty());
    ids.insert(caps.szId);
  }
  EXPECT_EQ(ids.size(), 3u);
}

}  // namespace
}  // namespace kestrel
