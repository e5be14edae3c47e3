// SPDX-License-Identifier: GPL-3.0-or-later
// The seam through which the Mixer command starts another program: one real implementation
// (fork and exec, real_process_starter.h) and one for tests (scripted_process_starter.h).
#pragma once

#include <string>
#include <vector>

namespace kestrel {

enum class ProcessStart {
  Started,      // running, and it said that it could go on (or it knows nothing of saying so)
  Unconfirmed,  // running, but it said nothing within the bound; counted as started
  NotFound,     // no such program
  Failed,       // it could not be started, or it ended without saying that it could go on
};

// Started and Unconfirmed: there is a running program that may still open its window.
constexpr bool hasStarted(ProcessStart result) {
  return result == ProcessStart::Started || result == ProcessStart::Unconfirmed;
}

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts argv[0] with the arguments argv[1..], without a shell, and returns within a short
  // bound without waiting for the program to end. The caller keeps nothing of the process.
  virtual ProcessStart start(const std::vector<std::string>& argv) = 0;
};

}  // namespace kestrel
