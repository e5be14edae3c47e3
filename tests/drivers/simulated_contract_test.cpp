// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-driver contract, kept by the simulated driver in stepped pacing.
#include "common/driver_contract.h"

#include "capture/drivers/simulated/simulated_driver.h"
#include "wave_rig.h"

namespace kestrel::testing {
namespace {

struct SimulatedRig {
  SimulatedRig() : driver_(config()) {}

  WaveDriver& driver() { return driver_; }
  void advance() { driver_.deliverBuffer(); }

 private:
  static sim::Config config() {
    sim::Config config;
    config.inputs.push_back(test::device("Line in", sim::counter()));
    config.inputs.push_back(test::device("Microphone"));
    config.outputs.push_back({"Speakers"});
    return config;
  }

  sim::SimulatedDriver driver_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Simulated, DriverContract, SimulatedRig);

}  // namespace
}  // namespace kestrel::testing
