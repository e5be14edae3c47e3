// SPDX-License-Identifier: GPL-3.0-or-later
// The one PulseAudio server a test program shares: started by a global test environment before
// the first test, stopped after the last.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "pulse_server.h"

namespace kestrel::testing {

namespace {

PulseServer* shared = nullptr;

class PulseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why;
    if (server_.start(why)) {
      shared = &server_;
      return;
    }
    if (underCi()) {
      // Not FAIL(): a failure here makes gtest skip every test, and CTest counts skipped tests
      // as passed. Exiting makes each test of this program fail.
      std::fprintf(stderr, "could not start the test's PulseAudio server: %s\n", why.c_str());
      std::exit(1);
    }
    GTEST_SKIP() << "no PulseAudio server could be started: " << why;
  }
  void TearDown() override {
    shared = nullptr;
    server_.stop();
  }

 private:
  PulseServer server_;
};

// Registered before main runs (gtest_main), so every test of the program has the server.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PulseEnvironment);

}  // namespace

PulseServer& sharedServer() {
  return *shared;
}

}  // namespace kestrel::testing
