// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-driver contract, kept by the PulseAudio driver against the suite's private server.
#include "common/driver_contract.h"

#include "capture/drivers/pulse/pulse_driver.h"
#include "pulse_server.h"

namespace kestrel::testing {
namespace {

struct PulseRig {
  PulseRig() : driver_(options()) {}

  WaveDriver& driver() { return driver_; }
  void advance() {}  // the server records in real time

 private:
  static pulse::PulseOptions options() {
    pulse::PulseOptions options;
    options.server = sharedServer().address();
    return options;
  }

  pulse::PulseDriver driver_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Pulse, DriverContract, PulseRig);

}  // namespace
}  // namespace kestrel::testing
