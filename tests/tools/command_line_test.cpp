// SPDX-License-Identifier: GPL-3.0-or-later
// Every installed program but the window answers --help and --version on stdout with exit
// status 0: the texts help2man makes the manual pages of, with the project's version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace kestrel {
namespace {

using testing::runTool;
using testing::testOutputDir;

struct Program {
  std::string name;
  std::string path;
};

std::vector<Program> programs() {
  const std::string bin = KESTREL_BIN_DIR;
  return {{"kestrel-analyze", KESTREL_ANALYZE_PATH},
          {"kestrel-snapshot", KESTREL_SNAPSHOT_PATH},
          {"kestrel-recording-mixer", bin + "/kestrel-recording-mixer"},
          {"kestrel-terminal-mixer", bin + "/kestrel-terminal-mixer"}};
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(CommandLine, VersionNamesTheProgramAndTheProjectVersionAndTheLicence) {
  const auto dir = testOutputDir("command-line");
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.name);
    const auto run = runTool(program.path, "--version", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(firstLine(run.out), program.name + " " + KESTREL_VERSION);
    EXPECT_NE(run.out.find("GNU GPL version 3 or later"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLine, HelpIsTheUsageOnStdoutInTheLayoutHelp2manReads) {
  const auto dir = testOutputDir("command-line");
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.name);
    const auto run = runTool(program.path, "--help", dir);
    EXPECT_EQ(run.status, 0);
    // help2man takes the synopsis from "Usage: NAME ..." and its "  or:" lines.
    EXPECT_EQ(run.out.rfind("Usage: " + program.name + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n  --help "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  --version "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// Asked for help or the version, the tools look at nothing else on the line: no input is
// opened, no file is required.
TEST(CommandLine, HelpAndVersionWinOverTheOtherOptions) {
  const auto dir = testOutputDir("command-line");
  struct Case {
    std::string tool, args, firstLine;
  };
  const std::string analyze = KESTREL_ANALYZE_PATH;
  const std::string snapshot = KESTREL_SNAPSHOT_PATH;
  const std::string version = KESTREL_VERSION;
  const std::vector<Case> cases = {
      {analyze, "--fft 4096 --version missing.wav", "kestrel-analyze " + version},
      {analyze, "--device 3 --help", "Usage: kestrel-analyze [OPTION]... FILE"},
      {snapshot, "--size 900x400 --version", "kestrel-snapshot " + version},
      {snapshot, "--self-test --help", "Usage: kestrel-snapshot [OPTION]... --out PNG FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto run = runTool(c.tool, c.args, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(firstLine(run.out), c.firstLine);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace kestrel
