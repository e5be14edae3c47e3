// SPDX-License-Identifier: GPL-3.0-or-later
// The process starter of the tests: records every argument vector it is asked to start and
// answers as scripted, starting nothing.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/process_starter.h"

namespace kestrel {

class ScriptedProcessStarter final : public ProcessStarter {
 public:
  // Each program named in answers answers with its result; any other program is NotFound.
  explicit ScriptedProcessStarter(std::map<std::string, ProcessStart> answers = {})
      : answers_(std::move(answers)) {}

  ProcessStart start(const std::vector<std::string>& argv) override {
    started_.push_back(argv);
    const auto it = argv.empty() ? answers_.end() : answers_.find(argv.front());
    return it == answers_.end() ? ProcessStart::NotFound : it->second;
  }

  // Every argument vector asked for, in order.
  const std::vector<std::vector<std::string>>& calls() const { return started_; }

 private:
  std::map<std::string, ProcessStart> answers_;
  std::vector<std::vector<std::string>> started_;
};

}  // namespace kestrel
