// The device list's rules: names in id order with an item for every id, and the selection held
// by position through rebuilds.
#include "capture/device_list.h"

#include <gtest/gtest.h>

#include "capture/drivers/simulated/simulated_driver.h"

namespace kestrel {
namespace {

TEST(DeviceList, SelectionIsKeptByPositionAndClampedAsUnsigned) {
  struct Case {
    const char* what;
    std::int32_t remembered;
    std::uint32_t n;
    std::int32_t kept;
  };
  const Case cases[] = {
      {"three devices, item 2, one removed", 2, 2, 1},
      {"still in range", 1, 3, 1},
      {"nothing selected, devices appeared: the last one", -1, 3, 2},
      {"nothing selected, one device", -1, 1, 0},
      {"no devices: left as it was", 2, 0, 2},
      {"no devices, nothing selected", -1, 0, -1},
      {"shrunk to one", 5, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(keptSelection(c.remembered, c.n), c.kept) << c.what;
}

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

}  // namespace
}  // namespace kestrel
