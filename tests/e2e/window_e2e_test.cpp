// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrel for real: the built program in an X server of the test's own (Xvfb), recording from a
// private PulseAudio server whose null sink plays a 1 kHz tone. The keyboard starts the capture
// (Alt+S, through xdotool), screenshots show the tone's peak at its column and the level bars
// moving, and after Alt+S again a window laid over the plot and taken away leaves the picture as
// it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/png/png_file.h"
#include "player.h"
#include "pulse_server.h"

namespace kestrel::testing {
namespace {

using namespace std::chrono_literals;

const std::string kKestrel = KESTREL_BINARY;

std::filesystem::path outputDir() {
  const char* base = std::getenv("KESTREL_TEST_OUTPUT");
  std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path();
  dir /= "e2e";
  std::filesystem::create_directories(dir);
  return dir;
}

// A child process with extra environment variables; killed and reaped when it goes.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> environment,
        const std::filesystem::path& log, int keepFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (std::string& e : environment) env.push_back(std::move(e));
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (logFd >= 0) {
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
      }
      if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
      ::execvpe(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    if (logFd >= 0) ::close(logFd);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Ends it (SIGTERM, then SIGKILL after two seconds) and returns its exit status.
  std::optional<int> stop() {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return std::nullopt;
  }
  bool running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Runs a command through the shell and returns its output (empty when it failed).
std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  ::pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Polls until done() holds or the bound passes (processes of their own set the pace here).
template <typename Predicate>
bool within(std::chrono::milliseconds bound, Predicate done) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

struct Display {
  std::unique_ptr<Child> server;
  std::string name;  // ":N"
};

// An X server of its own: Xvfb picks a free display number and tells it through a pipe.
Display startXvfb(const std::filesystem::path& dir) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  Display display;
  display.server = std::make_unique<Child>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1400x900x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, dir / "xvfb.log", fds[1]);
  ::close(fds[1]);
  // Xvfb writes the number and the newline in two writes, and dies if the second finds the pipe
  // closed: read up to the newline before closing it.
  std::string number;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    char chunk[16];
    const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  if (const std::size_t newline = number.find('\n'); newline != std::string::npos) {
    // Appended, not ":" + string: GCC 12 at -O3 takes the latter for an overlapping copy.
    display.name = ":";
    display.name.append(number, 0, newline);
  }
  return display;
}

struct Rgb8 {
  int r, g, b;
};
Rgb8 at(const Surface& s, int x, int y) {
  const Rgb c = s.pixel(x, y);
  return {redOf(c), greenOf(c), blueOf(c)};
}

TEST(WindowEndToEnd, TheToneShowsLiveAndThePictureSurvivesACoveringWindow) {
  const std::filesystem::path dir = outputDir();
  Display display = startXvfb(dir);
  ASSERT_FALSE(display.name.empty()) << "Xvfb did not start; see " << (dir / "xvfb.log");
  const std::string x = "DISPLAY=" + display.name + " ";

  // A 1 kHz tone at about -12 dBFS into the sink whose monitor is the default input.
  const double kTone = 1000.0;
  Player player(
      sharedServer().address(), "test", 48000,
      [&](std::int16_t* out, int frames, std::uint64_t position) {
        for (int i = 0; i < frames; ++i) {
          const double t = static_cast<double>(position + static_cast<std::uint64_t>(i)) / 48000.0;
          const auto v = static_cast<std::int16_t>(8000.0 * std::sin(2 * M_PI * kTone * t));
          out[2 * i] = out[2 * i + 1] = v;
        }
      });
  std::string why;
  ASSERT_TRUE(player.opened(why)) << why;

  Child kestrel({kKestrel},
                {"DISPLAY=" + display.name, "PULSE_SERVER=" + sharedServer().address(),
                 "QT_QPA_PLATFORM=xcb"},
                dir / "kestrel.log");
  std::string window;
  ASSERT_TRUE(within(20s,
                     [&] {
                       window = output(
                           x + "xdotool search --name '^Kestrel v3.91$' 2>/dev/null | head -n 1");
                       return !window.empty();
                     }))
      << "no window; see " << (dir / "kestrel.log");

  // Without a window manager the window is its client area under the menu bar: 1020 x 519 below
  // a bar whose height is what the window has more.
  const std::string geometry = output(x + "xwininfo -id " + window + " | grep -E 'Width|Height'");
  int width = 0, height = 0;
  std::sscanf(geometry.c_str(), "  Width: %d\n  Height: %d", &width, &height);
  ASSERT_EQ(width, 1020) << geometry;
  const int bar = height - 519;
  ASSERT_GT(bar, 10);
  const int panelLeft = 56, panelTop = bar + 24;    // the plot in the client area: (56, 24)
  const int barLeft = 56, barTop = bar + 457 + 16;  // the left level bar: (8 + 48, 457 + 16)

  auto screenshot = [&](const std::string& name) {
    const std::filesystem::path file = dir / (name + ".png");
    std::filesystem::remove(file);
    output(x + "import -window " + window + " " + file.string() + " 2>/dev/null");
    auto picture = readPng(file.string());
    return picture ? std::optional<Surface>(std::move(*picture)) : std::nullopt;
  };
  // The column of the plot whose trace reaches highest, and how high.
  auto peak = [&](const Surface& s, int& column, int& top) {
    top = 387;
    for (int c = 0; c < 948; ++c) {
      for (int y = 0; y < 387; ++y) {
        const Rgb8 p = at(s, panelLeft + c, panelTop + y);
        if (p.r < 128 && p.g < 128 && p.b < 128) {
          if (y < top) {
            top = y;
            column = c;
          }
          break;
        }
      }
    }
  };

  // The keyboard goes to the window once the X server says it has the focus.
  ASSERT_TRUE(within(10s, [&] {
    output(x + "xdotool windowfocus --sync " + window + " 2>/dev/null");
    return output(x + "xdotool getwindowfocus 2>/dev/null") == window;
  })) << "the window never got the keyboard focus";
  // The pointer off the window: over the plot it would show the cursor readout there.
  output(x + "xdotool mousemove 0 0");
  output(x + "xdotool key alt+s");

  // Blocks arrive: the tone's peak stands at x 46 (1 kHz at 44.1 kHz / 2048: bin 46.4).
  std::optional<Surface> live;
  int column = -1, top = 387;
  const bool seen = within(30s, [&] {
    live = screenshot("capturing");
    if (!live) return false;
    peak(*live, column, top);
    return top < 300;
  });
  ASSERT_TRUE(seen) << "no trace; see " << (dir / "capturing.png") << " and "
                    << (dir / "kestrel.log");
  EXPECT_NEAR(column, 46, 2);
  // The level bars moved: green from their left end.
  const Rgb8 level = at(*live, barLeft + 20, barTop + 4);
  EXPECT_TRUE(level.r == 0 && level.g == 208 && level.b == 96)
      << level.r << "," << level.g << "," << level.b;

  // Stop; once two screenshots a moment apart agree, nothing draws any more.
  output(x + "xdotool key alt+s");
  std::optional<Surface> stopped;
  ASSERT_TRUE(within(10s, [&] {
    auto a = screenshot("stopped");
    std::this_thread::sleep_for(300ms);
    auto b = screenshot("stopped-again");
    if (!a || !b) return false;
    for (int y = 0; y < 387; ++y)
      for (int c = 0; c < 948; ++c)
        if (a->pixel(panelLeft + c, panelTop + y) != b->pixel(panelLeft + c, panelTop + y))
          return false;
    stopped = std::move(b);
    return true;
  }));

  // A window over the plot, then gone: the plot shows what it showed.
  Child cover({"xmessage", "-geometry", "500x300+350+300", "a window over the plot"},
              {"DISPLAY=" + display.name}, dir / "xmessage.log");
  ASSERT_TRUE(within(
      10s, [&] { return !output(x + "xdotool search --name '^xmessage$' 2>/dev/null").empty(); }));
  screenshot("covered-root");
  cover.stop();
  ASSERT_TRUE(within(10s, [&] {
    return output(x + "xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null").empty();
  }));
  std::optional<Surface> uncovered;
  ASSERT_TRUE(within(10s, [&] {
    uncovered = screenshot("uncovered");
    return uncovered.has_value();
  }));
  int differing = 0;
  for (int y = 0; y < 387; ++y)
    for (int c = 0; c < 948; ++c)
      differing += stopped->pixel(panelLeft + c, panelTop + y) !=
                   uncovered->pixel(panelLeft + c, panelTop + y);
  EXPECT_EQ(differing, 0) << "see " << (dir / "stopped-again.png") << " and "
                          << (dir / "uncovered.png");

  // Closing the window ends the program with 0.
  EXPECT_EQ(kestrel.stop(), 0);
  player.stop();
}

}  // namespace
}  // namespace kestrel::testing
