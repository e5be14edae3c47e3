// SPDX-License-Identifier: GPL-3.0-or-later
// A sound server that has stopped answering (stopped with SIGSTOP, deadlocked, swamped): a unix
// socket that accepts every connection, reads and drops whatever a client sends, and never
// writes a byte. For the tests of the bounds on everything that waits for the server.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace kestrel::testing {

// A user action may freeze the window for 2 s at most, its waits for the server included.
inline constexpr std::chrono::milliseconds kActionLimit{2000};
// What an action may take in these tests: twice the limit, so that a busy machine does not make
// them flake. Fixed, not derived from the driver's budget, which must itself stay below the limit.
inline constexpr std::chrono::milliseconds kLooseBound = 2 * kActionLimit;

class SilentServer {
 public:
  // Listens on a socket in a fresh directory under /tmp and accepts on a thread of its own.
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // False (with the reason) when the socket could not be set up.
  bool listening(std::string& why) const;
  // What libpulse takes as a server name (PULSE_SERVER).
  std::string address() const { return "unix:" + socket_.string(); }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }

 private:
  void run();

  std::filesystem::path dir_;
  std::filesystem::path socket_;
  std::string why_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};  // written once by the destructor: the thread ends
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace kestrel::testing
