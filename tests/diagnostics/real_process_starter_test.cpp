// SPDX-License-Identifier: GPL-3.0-or-later
// The real process start, with stand-ins and mixer programs written into a temporary directory:
// where programs are looked up, what comes back when a stand-in or its own program is missing,
// a program that never answers, and no child of ours left behind, zombie or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "capture/drivers/simulated/simulated_driver.h"
#include "diagnostics/mixer_launcher.h"
#include "diagnostics/real_process_starter.h"

namespace kestrel {

void PrintTo(ProcessStart result, std::ostream* out) {
  constexpr const char* kNames[] = {"Started", "Unconfirmed", "NotFound", "Failed"};
  *out << kNames[static_cast<int>(result)];
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for any stand-in on a loaded machine: the tests that end in an answer never wait
// for it, the one about a silent program uses its own short bound.
constexpr std::chrono::milliseconds kGenerousBound = 20s;

// A fresh directory with own/ (next to the program) and bin/ (the only entry of PATH), and a FIFO
// through which the fake mixer programs tell what they were started with. PATH is restored after.
class StartRig {
 public:
  StartRig() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-start-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    fs::create_directories(own());
    fs::create_directories(bin());
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
    ::setenv("PATH", bin().c_str(), 1);
    // Opened for reading and writing, so neither side ever blocks on opening it.
    ::mkfifo(fifo().c_str(), 0600);
    fifoFd_ = ::open(fifo().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~StartRig() {
    if (fifoFd_ >= 0) ::close(fifoFd_);
    if (savedPath_) {
      ::setenv("PATH", savedPath_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path own() const { return root_ / "own"; }
  fs::path bin() const { return root_ / "bin"; }
  fs::path fifo() const { return root_ / "said"; }

  // An executable shell script.
  void script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
  }
  // A fake program that says, through the FIFO, its name, its arguments, whether it still has
  // the status variable and descriptor, and exits.
  void fakeProgram(const std::string& name) {
    script(bin() / name,
           "s=closed; [ -e /proc/$$/fd/3 ] && s=open\n"
           "printf '%s|%s|%s|%s\\n' \"" +
               name + "\" \"$*\" \"${KESTREL_STATUS_FD-unset}\" \"$s\" > '" + fifo().string() +
               "'\n");
  }
  // The real stand-in, copied from the build into dir.
  void standIn(const std::string& name, const fs::path& dir) {
    fs::copy_file(fs::path(KESTREL_MIXER_DIR) / name, dir / name);
  }

  // The next line a fake program said, waiting for it at most ten seconds.
  std::string said() {
    std::string line;
    while (line.empty() || line.back() != '\n') {
      pollfd ready{fifoFd_, POLLIN, 0};
      if (::poll(&ready, 1, 10000) <= 0) return "nothing said: " + line;
      char c = 0;
      if (::read(fifoFd_, &c, 1) == 1) line += c;
    }
    line.pop_back();
    return line;
  }
  // Whatever has been said and not read yet.
  std::string unread() {
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(fifoFd_, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    return text;
  }
  void tell(const std::string& text) {
    [[maybe_unused]] const ssize_t n = ::write(fifoFd_, text.data(), text.size());
  }

 private:
  fs::path root_;
  std::optional<std::string> savedPath_;
  int fifoFd_ = -1;
};

// The processes whose parent is this test program: "<pid> <state>" for each.
std::vector<std::string> childrenOfThisProcess() {
  std::vector<std::string> children;
  const std::string self = std::to_string(::getpid());
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) children.push_back(name + " " + state);
  }
  return children;
}

TEST(RealProcessStarter, LooksNextToTheProgramFirstThenOnPath) {
  StartRig rig;
  rig.script(rig.own() / "both", "exit 0\n");
  rig.script(rig.bin() / "both", "exit 0\n");
  rig.script(rig.bin() / "path-only", "exit 0\n");
  std::ofstream(rig.bin() / "not-executable") << "#!/bin/sh\n";
  fs::create_directories(rig.bin() / "a-directory");
  const RealProcessStarter starter(rig.own(), kGenerousBound);
  EXPECT_EQ(starter.find("both"), rig.own() / "both");
  EXPECT_EQ(starter.find("path-only"), rig.bin() / "path-only");
  EXPECT_EQ(starter.find("not-executable"), fs::path());
  EXPECT_EQ(starter.find("a-directory"), fs::path());
  EXPECT_EQ(starter.find("missing"), fs::path());
  EXPECT_EQ(starter.find((rig.bin() / "path-only").string()), rig.bin() / "path-only");
  // An empty PATH entry is not the current directory.
  ::setenv("PATH", (":" + rig.own().string() + "/nothing:").c_str(), 1);
  const fs::path workingDirectory = fs::current_path();
  fs::current_path(rig.bin());
  EXPECT_EQ(starter.find("path-only"), fs::path());
  fs::current_path(workingDirectory);
  // By default, "next to the program" is the running program's own directory.
  EXPECT_EQ(RealProcessStarter().ownDirectory(), fs::path(KESTREL_TEST_BINARY_DIR));
}

TEST(RealProcessStarter, WhatComesBackForEachKindOfProgram) {
  StartRig rig;
  rig.script(rig.bin() / "says-started", "printf 'started\\n' >&3\n");
  rig.script(rig.bin() / "ends-silently", "exit 0\n");
  rig.script(rig.bin() / "closes-silently", "exec 3>&-\nexit 0\n");
  // Executable, but exec cannot run it: its interpreter is missing.
  std::ofstream(rig.bin() / "bad-interpreter") << "#!/nonexistent/interpreter\n";
  fs::permissions(rig.bin() / "bad-interpreter", fs::perms::owner_all);
  RealProcessStarter starter(rig.own(), kGenerousBound);
  struct Case {
    const char* program;
    ProcessStart expected;
  };
  const Case cases[] = {
      {"says-started", ProcessStart::Started},   {"ends-silently", ProcessStart::Failed},
      {"closes-silently", ProcessStart::Failed}, {"bad-interpreter", ProcessStart::Failed},
      {"missing", ProcessStart::NotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starter.start({c.program, "-R", "-D0"}), c.expected) << c.program;
  }
  EXPECT_EQ(starter.start({}), ProcessStart::NotFound);
  EXPECT_EQ(childrenOfThisProcess(), std::vector<std::string>{});
}

TEST(RealProcessStarter, AProgramThatNeverAnswersIsTakenAsStartedAtTheBound) {
  StartRig rig;
  // Holds the status descriptor and waits until the test tells it to end.
  rig.script(rig.bin() / "silent", "read line < '" + rig.fifo().string() + "'\n");
  RealProcessStarter starter(rig.own(), 100ms);
  EXPECT_EQ(starter.start({"silent"}), ProcessStart::Unconfirmed);
  EXPECT_TRUE(hasStarted(ProcessStart::Unconfirmed));
  rig.tell("end\n");
  EXPECT_EQ(childrenOfThisProcess(), std::vector<std::string>{});
}

TEST(RealProcessStarter, TheMixerCommandWithTheRealStandIns) {
  struct Case {
    const char* what;
    bool standInsNextToUs;  // else on PATH
    std::vector<std::string> standIns;
    std::vector<std::string> programs;
    const char* message;  // the caption, or "none"
    const char* said;     // what the mixer program was started with
  };
  const Case cases[] = {
      {"no stand-ins at all", true, {}, {}, "Minor problem", ""},
      {"stand-ins, none of their programs",
       true,
       {"kestrel-recording-mixer", "kestrel-terminal-mixer"},
       {},
       "Minor problem",
       ""},
      {"the terminal stand-in without a terminal",
       false,
       {"kestrel-recording-mixer", "kestrel-terminal-mixer"},
       {"alsamixer"},
       "Minor problem",
       ""},
      {"pavucontrol",
       true,
       {"kestrel-recording-mixer", "kestrel-terminal-mixer"},
       {"pavucontrol", "alsamixer", "x-terminal-emulator"},
       "none",
       "pavucontrol|--tab=4|unset|closed"},
      {"pwvucontrol",
       false,
       {"kestrel-recording-mixer"},
       {"pwvucontrol"},
       "none",
       "pwvucontrol||unset|closed"},
      {"alsamixer in a terminal, the first stand-in missing",
       false,
       {"kestrel-terminal-mixer"},
       {"alsamixer", "x-terminal-emulator"},
       "none",
       "x-terminal-emulator|-e alsamixer -V capture|unset|closed"},
      {"alsamixer in a terminal, pavucontrol missing",
       true,
       {"kestrel-recording-mixer", "kestrel-terminal-mixer"},
       {"alsamixer", "x-terminal-emulator"},
       "none",
       "x-terminal-emulator|-e alsamixer -V capture|unset|closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRig rig;
    for (const std::string& name : c.standIns) {
      rig.standIn(name, c.standInsNextToUs ? rig.own() : rig.bin());
    }
    for (const std::string& name : c.programs) rig.fakeProgram(name);
    sim::Config config;
    config.inputs.resize(1);
    config.inputs[0].mixer = 0;
    sim::SimulatedDriver driver(std::move(config));
    RealProcessStarter starter(rig.own(), kGenerousBound);

    const std::optional<MixerMessage> message = launchRecordingMixer(driver, 0, starter);
    EXPECT_EQ(message ? std::string(message->caption) : "none", c.message);
    if (*c.said != '\0') {
      EXPECT_EQ(rig.said(), c.said);
    }
    EXPECT_EQ(rig.unread(), "");  // one program at most, and never the second after the first
    EXPECT_EQ(childrenOfThisProcess(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kestrel
