// SPDX-License-Identifier: GPL-3.0-or-later
// fork, fork again and exec: the intermediate child ends at once and is reaped, so the started
// program belongs to init (or the session's subreaper) and never becomes our zombie. The two
// children run only async-signal-safe calls (_Fork, dup2, execve, ...), since other threads
// (the sound server's loop, the toolkit's) may hold locks at the moment of the fork; everything
// they need is built before it.
#include "diagnostics/real_process_starter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestrel {
namespace {

// What the children write back when they fail, before any word of the program's own.
constexpr char kForkFailed = 'F';
constexpr char kExecFailed = 'E';

bool isExecutableFile(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path runningProgramDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// Our environment with KESTREL_STATUS_FD set to the status descriptor.
std::vector<std::string> childEnvironment() {
  const std::string prefix = std::string(kStatusFdVariable) + "=";
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with(prefix)) continue;
    env.emplace_back(*entry);
  }
  env.push_back(prefix + std::to_string(kStatusFd));
  return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the children use, made before the fork.
struct ChildPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  int statusWrite;  // the pipe's write end, above kStatusFd
  int devNull;      // for stdin, above kStatusFd; -1: leave stdin as it is
  struct sigaction defaultAction;
  sigset_t noSignals;
};

// fd moved to the lowest free descriptor above kStatusFd, close-on-exec; -1 on failure.
int aboveStatusFd(int fd) {
  if (fd < 0) return -1;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kStatusFd + 1);
  ::close(fd);
  return moved;
}

void reportFailure(int fd, char mark) {
  [[maybe_unused]] const ssize_t written = ::write(fd, &mark, 1);
}

// In the intermediate child: fork the program's process and end. Async-signal-safe calls only.
[[noreturn]] void runChild(const ChildPlan& plan) {
  const pid_t grandchild = ::_Fork();
  if (grandchild != 0) {
    if (grandchild < 0) reportFailure(plan.statusWrite, kForkFailed);
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  // The program: its own session, so a Ctrl-C or hang-up meant for us does not reach it.
  ::setsid();
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &plan.defaultAction, nullptr);
  ::sigprocmask(SIG_SETMASK, &plan.noSignals, nullptr);
  // Both descriptors lie above the ones they are copied to, so neither copy closes the other.
  // dup2 leaves the copy without close-on-exec; the original keeps it.
  if (plan.devNull >= 0) ::dup2(plan.devNull, STDIN_FILENO);
  if (::dup2(plan.statusWrite, kStatusFd) < 0) {
    reportFailure(plan.statusWrite, kExecFailed);
    ::_exit(127);
  }
  ::close_range(kStatusFd + 1, ~0u, 0);  // nothing else of ours goes with it
  ::execve(plan.path, plan.argv, plan.envp);
  reportFailure(kStatusFd, kExecFailed);
  ::_exit(127);
}

void reap(pid_t child) {
  // The intermediate child ends right after its fork, so this wait is over at once.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The program's first word, its end, or the bound.
ProcessStart awaitAnswer(int fd, std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ProcessStart::Unconfirmed;
    pollfd ready{fd, POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? ProcessStart::Unconfirmed : ProcessStart::Failed;
    char first = 0;
    const ssize_t got = ::read(fd, &first, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return ProcessStart::Failed;  // ended or closed without a word
    return first == kForkFailed || first == kExecFailed ? ProcessStart::Failed
                                                        : ProcessStart::Started;
  }
}

}  // namespace

RealProcessStarter::RealProcessStarter()
    : RealProcessStarter(runningProgramDirectory(), kAnswerBound) {}

RealProcessStarter::RealProcessStarter(std::filesystem::path ownDirectory,
                                       std::chrono::milliseconds answerBound)
    : ownDirectory_(std::move(ownDirectory)), answerBound_(answerBound) {}

std::filesystem::path RealProcessStarter::find(const std::string& program) const {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) {
    return isExecutableFile(program) ? std::filesystem::path(program) : std::filesystem::path();
  }
  if (!ownDirectory_.empty() && isExecutableFile(ownDirectory_ / program)) {
    return ownDirectory_ / program;
  }
  const char* pathVariable = std::getenv("PATH");
  const std::string_view path =
      pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    const std::string_view directory = path.substr(at, end - at);
    // An empty entry would mean the current directory, which is no place to run programs from.
    if (!directory.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(directory) / program;
      if (isExecutableFile(candidate)) return candidate;
    }
    at = end + 1;
  }
  return {};
}

ProcessStart RealProcessStarter::start(const std::vector<std::string>& argv) {
  if (argv.empty()) return ProcessStart::NotFound;
  const std::filesystem::path found = find(argv.front());
  if (found.empty()) return ProcessStart::NotFound;

  const std::string path = found.string();
  std::vector<std::string> args = argv;
  std::vector<std::string> env = childEnvironment();
  const std::vector<char*> argPointers = pointersTo(args);
  const std::vector<char*> envPointers = pointersTo(env);

  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return ProcessStart::Failed;
  status[1] = aboveStatusFd(status[1]);
  if (status[1] < 0) {
    ::close(status[0]);
    return ProcessStart::Failed;
  }
  ChildPlan plan{};
  plan.path = path.c_str();
  plan.argv = argPointers.data();
  plan.envp = envPointers.data();
  plan.statusWrite = status[1];
  plan.devNull = aboveStatusFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  plan.defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&plan.defaultAction.sa_mask);
  sigemptyset(&plan.noSignals);

  const pid_t child = ::_Fork();
  if (child == 0) runChild(plan);
  ::close(status[1]);
  if (plan.devNull >= 0) ::close(plan.devNull);
  ProcessStart result = ProcessStart::Failed;
  if (child > 0) {
    reap(child);
    result = awaitAnswer(status[0], answerBound_);
  }
  ::close(status[0]);
  return result;
}

}  // namespace kestrel
