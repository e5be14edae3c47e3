// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server going away and coming back, one that stops answering for a while, and one
// that accepts connections and never answers. A restarted server on the same socket is found by
// the next reading of the list and records again, without a new driver. Against a silent one, each
// user action's calls, made as the window makes them, end within the action's budget in all and
// report the timeout; the tools give up within it too.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/analyser.h"
#include "capture/device_list.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "capture/drivers/pulse/pulse_errors.h"
#include "diagnostics/capabilities_report.h"
#include "diagnostics/mixer_launcher.h"
#include "diagnostics/scripted_process_starter.h"
#include "live_rig.h"
#include "pulse_server.h"
#include "silent_server.h"
#include "tools/tool_runner.h"

namespace kestrel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using pulse::PulseDriver;
using pulse::PulseOptions;

static_assert(kActionBudget < kActionLimit, "the waits leave room for the action's own work");

const std::string kTimedOutText =
    "The sound server did not answer in time: it may be busy or stuck; restart PulseAudio or "
    "PipeWire and try again.";

PulseOptions optionsFor(const std::string& address) {
  PulseOptions options;
  options.server = address;
  return options;
}

template <typename Action>
std::chrono::milliseconds timed(Action action) {
  const auto start = Clock::now();
  action();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

bool lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct BlockCounter final : BlockObserver {
  void displayStep(const BlockResult&) override { ++blocks; }
  void deviceLost() override { ++lost; }
  int blocks = 0;
  int lost = 0;
};

// --- the server comes back

struct Outage {
  const char* what;
  bool duringCapture;  // else while idle, after the list was read
  bool crash;          // SIGKILL (a crash, a session killing it); else SIGTERM (`pulseaudio -k`)
};

class ServerComesBack : public ::testing::TestWithParam<Outage> {};

TEST_P(ServerComesBack, TheNextRefreshFindsItsDevicesAndStartRecords) {
  const Outage outage = GetParam();
  PulseServer server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  PulseDriver driver(optionsFor(server.address()));
  NotificationQueue queue;
  Analyser analyser(driver, queue);
  analyser.setSampleRate(48000);
  BlockCounter counter;
  analyser.setObserver(&counter);
  ASSERT_TRUE(lists(inputDeviceNames(driver), "Monitor of KestrelTest"));

  if (outage.duringCapture) {
    ASSERT_EQ(analyser.start(WAVE_MAPPER).outcome, StartOutcome::Started);
    ASSERT_TRUE(pump(queue, analyser, [&] { return counter.blocks >= 2; }));
  }
  if (outage.crash) {
    server.kill();
  } else {
    server.stop();
  }
  if (outage.duringCapture) {
    ASSERT_TRUE(pump(queue, analyser, [&] { return counter.lost > 0; }));
    EXPECT_FALSE(analyser.capturing());
  }
  // Gone: an empty list, and Start says there is no server.
  EXPECT_TRUE(inputDeviceNames(driver).empty());
  EXPECT_FALSE(soundSystemReachable(driver));
  EXPECT_EQ(analyser.start(WAVE_MAPPER).code, pulse::kNoServer);

  ASSERT_TRUE(server.restart(why)) << why;
  // Back, on the same socket: the same driver finds its devices and records from them.
  const std::vector<std::string> names = inputDeviceNames(driver);
  EXPECT_TRUE(lists(names, "Monitor of KestrelTest"));
  const DeviceId monitor = findInput(driver, "Monitor of KestrelTest");
  ASSERT_GE(monitor, 0);
  const StartResult started = analyser.start(monitor);
  ASSERT_EQ(started.outcome, StartOutcome::Started) << started.errorText;
  const int before = counter.blocks;
  EXPECT_TRUE(pump(queue, analyser, [&] { return counter.blocks >= before + 3; }))
      << "no blocks after the restart";
  analyser.stop();
  EXPECT_EQ(driver.stats().timedOutWaits, 0);

  // And so does a fresh kestrel-analyze.
  const ToolRun list = runTool("env",
                               "PULSE_SERVER=" + shellQuoted(server.address()) + " " +
                                   shellQuoted(KESTREL_ANALYZE_PATH) + " --list-devices",
                               testOutputDir(std::string("outage/") + outage.what));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("\tMonitor of KestrelTest\n"), std::string::npos) << list.out;
}

INSTANTIATE_TEST_SUITE_P(Outages, ServerComesBack,
                         ::testing::Values(Outage{"KilledDuringACapture", true, true},
                                           Outage{"StoppedWhileIdle", false, false}),
                         [](const auto& param) { return std::string(param.param.what); });

// A server that stops answering with the connection open (here stopped with SIGSTOP): the
// lists are asked for on a connection that is ready, and the answers never come. Each action
// gives up within its budget; once the server answers again, the next refresh finds its devices
// and Start records.
TEST(ServerPaused, ActionsGiveUpWithinTheBudgetAndTheServerIsFoundWhenItAnswersAgain) {
  PulseServer server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  PulseDriver driver(optionsFor(server.address()));
  NotificationQueue queue;
  Analyser analyser(driver, queue);
  analyser.setSampleRate(48000);
  BlockCounter counter;
  analyser.setObserver(&counter);
  ASSERT_TRUE(lists(inputDeviceNames(driver), "Monitor of KestrelTest"));

  server.pause();
  const std::chrono::milliseconds refresh = timed([&] {
    const DriverAction action(driver);
    EXPECT_TRUE(inputDeviceNames(driver).empty());
    EXPECT_TRUE(inputDeviceNames(driver).empty());
  });
  const std::chrono::milliseconds started = timed([&] {
    const DriverAction action(driver);
    inputDeviceNames(driver);
    EXPECT_EQ(analyser.start(WAVE_MAPPER).code, pulse::kServerTimedOut);
  });
  server.resume();
  EXPECT_LE(refresh, kLooseBound);
  EXPECT_LE(started, kLooseBound);
  EXPECT_EQ(driver.stats().timedOutWaits, 2);
  std::printf("a paused server: two refreshes %lld ms, refresh and Start %lld ms\n",
              static_cast<long long>(refresh.count()), static_cast<long long>(started.count()));

  // Answering again: the answers to the requests given up on are dropped, the lists read anew.
  const DeviceId monitor = findInput(driver, "Monitor of KestrelTest");
  ASSERT_GE(monitor, 0);
  const StartResult restarted = analyser.start(monitor);
  ASSERT_EQ(restarted.outcome, StartOutcome::Started) << restarted.errorText;
  EXPECT_TRUE(pump(queue, analyser, [&] { return counter.blocks >= 3; }));
  analyser.stop();
  EXPECT_EQ(driver.stats().timedOutWaits, 2);
}

// --- a server that never answers

// One user action of the window, as the sequence of calls it makes.
struct Action {
  const char* what;
  // Makes the calls and checks what they answered.
  std::function<void(PulseDriver&)> calls;
};

void startUp(PulseDriver& driver) {
  EXPECT_TRUE(inputDeviceNames(driver).empty());
}

// The list gets the focus and opens: two refreshes.
void clickOnTheClosedList(PulseDriver& driver) {
  EXPECT_TRUE(inputDeviceNames(driver).empty());
  EXPECT_TRUE(inputDeviceNames(driver).empty());
  EXPECT_EQ(driver.stats().listReads, 2);
}

// Refresh, then open the selection (none: the default input).
void start(PulseDriver& driver) {
  EXPECT_TRUE(inputDeviceNames(driver).empty());
  NotificationQueue queue;
  Analyser analyser(driver, queue);
  const StartResult started = analyser.start(WAVE_MAPPER);
  EXPECT_EQ(started.outcome, StartOutcome::OpenFailed);
  EXPECT_EQ(started.code, pulse::kServerTimedOut);
  EXPECT_EQ(started.errorText, kTimedOutText);
}

void mixer(PulseDriver& driver) {
  EXPECT_TRUE(inputDeviceNames(driver).empty());
  ScriptedProcessStarter starter({{"kestrel-recording-mixer", ProcessStart::Started}});
  // No server that answers: no mixer to open, and nothing is started.
  const std::optional<MixerMessage> message = launchRecordingMixer(driver, WAVE_MAPPER, starter);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, kNoMixerMessage.text);
  EXPECT_TRUE(starter.calls().empty());
}

// Every count and capability query: the report with its three sections empty.
void help(PulseDriver& driver) {
  const std::vector<std::string> report = capabilitiesReport(driver);
  ASSERT_EQ(report.size(), 9u);
  EXPECT_EQ(report[2], kNoSoundServerLine);
  EXPECT_EQ(report[4], "*** waveOut devices ***");
  EXPECT_EQ(report[6], "*** waveIn devices ***");
  EXPECT_EQ(report[8], "*** 'Mixer' devices ***");
  EXPECT_EQ(driver.stats().listReads, 3);
}

// A capture ended by a lost device: the window asks whether the server is still there.
void deviceLostBox(PulseDriver& driver) {
  EXPECT_FALSE(soundSystemReachable(driver));
}

class SilentServerAction : public ::testing::TestWithParam<Action> {};

TEST_P(SilentServerAction, EndsWithinTheBudgetInAllAndSaysTheServerDidNotAnswer) {
  SilentServer silent;
  std::string why;
  ASSERT_TRUE(silent.listening(why)) << why;
  PulseDriver driver(optionsFor(silent.address()));
  const Action action = GetParam();
  const std::chrono::milliseconds took = timed([&] {
    const DriverAction scope(driver);
    action.calls(driver);
  });
  EXPECT_LE(took, kLooseBound) << action.what;
  // One wait ran out; every call after it answered at once.
  EXPECT_EQ(driver.stats().timedOutWaits, 1) << action.what;
  EXPECT_GE(silent.accepted(), 1);
  RecordProperty("milliseconds", static_cast<int>(took.count()));
  std::printf("%s against a silent server: %lld ms\n", action.what,
              static_cast<long long>(took.count()));

  // The next action tries the server again, with a budget of its own.
  const std::chrono::milliseconds again = timed([&] {
    const DriverAction scope(driver);
    EXPECT_TRUE(inputDeviceNames(driver).empty());
  });
  EXPECT_LE(again, kLooseBound);
  EXPECT_EQ(driver.stats().timedOutWaits, 2);
}

INSTANTIATE_TEST_SUITE_P(Actions, SilentServerAction,
                         ::testing::Values(Action{"StartUp", startUp},
                                           Action{"ClickOnTheClosedList", clickOnTheClosedList},
                                           Action{"Start", start}, Action{"Mixer", mixer},
                                           Action{"Help", help},
                                           Action{"DeviceLostBox", deviceLostBox}),
                         [](const auto& param) { return std::string(param.param.what); });

// Outside any action (a tool, a test) each call is bounded alone, and says why it gave up.
TEST(SilentServer, EachCallOutsideAnActionEndsWithinTheBudget) {
  SilentServer silent;
  std::string why;
  ASSERT_TRUE(silent.listening(why)) << why;
  PulseDriver driver(optionsFor(silent.address()));
  EXPECT_LE(timed([&] { EXPECT_EQ(driver.waveInGetNumDevs(), 0u); }), kLooseBound);
  WAVEINCAPS caps;
  EXPECT_EQ(driver.waveInGetDevCaps(0, caps), pulse::kServerTimedOut);
  EXPECT_LE(timed([&] {
              HWAVEIN handle = 1;
              EXPECT_EQ(driver.waveInOpen(&handle, WAVE_MAPPER, pcmStereo16(48000), nullptr, 0,
                                          CALLBACK_WINDOW),
                        pulse::kServerTimedOut);
              EXPECT_EQ(handle, kNoWaveIn);
            }),
            kLooseBound);
  EXPECT_EQ(driver.stats().timedOutWaits, 2);
}

// kestrel-analyze against it: each command gives up within the budget with the driver's text.
TEST(SilentServer, TheToolsGiveUpWithinTheBudgetAndSaySo) {
  SilentServer silent;
  std::string why;
  ASSERT_TRUE(silent.listening(why)) << why;
  struct Case {
    const char* args;
    int status;
    std::string out;
  };
  PulseDriver noServer(optionsFor("unix:/nonexistent/kestrel.sock"));
  std::string emptyReport;
  for (const std::string& line : capabilitiesReport(noServer)) emptyReport += line + "\n";
  const Case cases[] = {
      {"--list-devices", 1, ""},
      {"--capabilities", 0, emptyReport},  // the report, its sections empty
      {"--device default --blocks 1", 1, ""},
  };
  for (const Case& c : cases) {
    ToolRun run;
    const std::chrono::milliseconds took = timed([&] {
      run = runTool("env",
                    "PULSE_SERVER=" + shellQuoted(silent.address()) + " " +
                        shellQuoted(KESTREL_ANALYZE_PATH) + " " + c.args,
                    testOutputDir("silent-server/tool"));
    });
    EXPECT_LE(took, kLooseBound) << c.args;
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, "kestrel-analyze: " + kTimedOutText + "\n") << c.args;
    std::printf("kestrel-analyze %s against a silent server: %lld ms\n", c.args,
                static_cast<long long>(took.count()));
  }
}

}  // namespace
}  // namespace kestrel::testing
