// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a program for real: looked up next to the running program, then on PATH; started
// detached (no shell, no zombie, nothing kept); its first word read back within a bound.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/process_starter.h"

namespace kestrel {

// How a started program tells whether it can go on. It finds KESTREL_STATUS_FD=3 in its
// environment and descriptor 3 open for writing (a pipe back to the starter). Once it knows that
// it can do its job (the mixer stand-ins: once they have found the mixer they are about to run)
// it writes "started" there and closes it. Ending, or closing the descriptor, without writing
// anything says that it cannot: that start counts as failed. A program that knows nothing of this
// and keeps running is taken as started once the bound has passed (Unconfirmed).
inline constexpr const char* kStatusFdVariable = "KESTREL_STATUS_FD";
inline constexpr int kStatusFd = 3;

class RealProcessStarter final : public ProcessStarter {
 public:
  // The bound on waiting for a started program's word. A stand-in answers in a few
  // milliseconds; the bound only matters for a program that never answers, and keeps the
  // window's thread from waiting longer than this.
  static constexpr std::chrono::milliseconds kAnswerBound{1000};

  // Programs are looked up in the directory of the running program (/proc/self/exe), then on
  // PATH.
  RealProcessStarter();
  // The same, with another directory in place of the running program's and another bound.
  RealProcessStarter(std::filesystem::path ownDirectory, std::chrono::milliseconds answerBound);

  // The program is started as a grandchild in a session of its own, with the signal mask and
  // dispositions reset, stdin from /dev/null, our environment plus KESTREL_STATUS_FD, and no
  // other descriptor of ours. The intermediate child is reaped at once, so no zombie is left,
  // and the program is never waited for: this returns at its first word, when it ends or closes
  // the pipe, or at the bound. A failed exec comes back through the same pipe.
  ProcessStart start(const std::vector<std::string>& argv) override;

  // The file a start of program would run: "program" in ownDirectory(), else on PATH (empty
  // entries skipped); a name with a slash in it is taken as it is. Empty: found nowhere.
  std::filesystem::path find(const std::string& program) const;

  const std::filesystem::path& ownDirectory() const { return ownDirectory_; }

 private:
  std::filesystem::path ownDirectory_;
  std::chrono::milliseconds answerBound_;
};

}  // namespace kestrel
