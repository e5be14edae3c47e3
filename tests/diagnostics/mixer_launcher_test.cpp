// SPDX-License-Identifier: GPL-3.0-or-later
// The Mixer command's logic with the scripted process starter: which mixer, which command lines
// in which order, and which message comes back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture/drivers/simulated/simulated_driver.h"
#include "diagnostics/mixer_launcher.h"
#include "diagnostics/scripted_process_starter.h"

namespace kestrel {
namespace {

// The program names at the head of kMixerCommands[0] and [1], as the command-line test below
// shows. The scripted starter's map is keyed by them.
constexpr const char* kFirst = "kestrel-recording-mixer";
constexpr const char* kSecond = "kestrel-terminal-mixer";

// Joins argv with single spaces, so each recorded start compares as one command line; an empty
// argv gives "".
std::string joined(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
  return line;
}

// "none", or the message's caption.
std::string shown(const std::optional<MixerMessage>& message) {
  // Only the caption is compared here; the exact wording is checked in its own test.
  return message ? std::string(message->caption) : "none";
}

TEST(MixerLauncher, AttemptsInOrderAndTheMessageShown) {
  struct Case {
    const char* what;
    std::vector<std::optional<MixerId>> inputs;  // each input's mixer; none: no mixer serves it
    std::optional<MMRESULT> answer;              // what mixerGetID answers instead
    DeviceId device;
    std::map<std::string, ProcessStart> programs;
    std::vector<std::string> commandLines;
    const char* message;
  };
  using enum ProcessStart;
  // The device's mixer id becomes -D<id>. With inputs {0, 7} and device 1, mixer 7 gives "-D7".
  // After Started or Unconfirmed no further command is tried and no message comes. A program
  // missing from the map ends like Failed. No mixer gives "Notification" and no command; device -1
  // or 3 past the list, unless mixerGetID answers no driver, falls back to mixer 0.
  const Case cases[] = {
      {"both absent",
       {2},
       {},
       0,
       {},
       {"kestrel-recording-mixer -R -D2", "kestrel-terminal-mixer -R -D2"},
       "Minor problem"},
      {"both fail",
       {2},
       {},
       0,
       {{kFirst, Failed}, {kSecond, Failed}},
       {"kestrel-recording-mixer -R -D2", "kestrel-terminal-mixer -R -D2"},
       "Minor problem"},
      {"the first starts",
       {2},
       {},
       0,
       {{kFirst, Started}, {kSecond, Started}},
       {"kestrel-recording-mixer -R -D2"},
       "none"},
      {"the first runs without a word",
       {2},
       {},
       0,
       {{kFirst, Unconfirmed}},
       {"kestrel-recording-mixer -R -D2"},
       "none"},
      {"the second starts",
       {2},
       {},
       0,
       {{kFirst, Failed}, {kSecond, Started}},
       {"kestrel-recording-mixer -R -D2", "kestrel-terminal-mixer -R -D2"},
       "none"},
      {"the selected device's own mixer",
       {0, 7},
       {},
       1,
       {{kFirst, Started}},
       {"kestrel-recording-mixer -R -D7"},
       "none"},
      {"no mixer serves the device",
       {std::nullopt},
       {},
       0,
       {{kFirst, Started}},
       {},
       "Notification"},
      {"no input device: no driver", {}, {}, -1, {{kFirst, Started}}, {}, "Notification"},
      {"no input device, another answer: mixer 0",
       {},
       MMSYSERR_BADDEVICEID,
       -1,
       {{kFirst, Started}},
       {"kestrel-recording-mixer -R -D0"},
       "none"},
      {"an id past the list: mixer 0",
       {5},
       {},
       3,
       {},
       {"kestrel-recording-mixer -R -D0", "kestrel-terminal-mixer -R -D0"},
       "Minor problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Config config;
    // One simulated input per entry, in order, so the device index picks the entry; nullopt leaves
    // that input without a mixer.
    for (const std::optional<MixerId>& mixer : c.inputs) {
      sim::InputDevice input;
      input.name = "Line In";
      input.mixer = mixer;
      config.inputs.push_back(input);
    }
    sim::SimulatedDriver driver(std::move(config));
    // Replaces what mixerGetID answers, as for the device -1 cases.
    if (c.answer) driver.failMixerGetID(*c.answer);
    ScriptedProcessStarter starter(c.programs);
    const std::optional<MixerMessage> message = launchRecordingMixer(driver, c.device, starter);
    std::vector<std::string> lines;
    // calls() gives every argv the starter was asked for, in order; comparing the whole list
    // checks that nothing is tried after a success.
    for (const auto& argv : starter.calls()) lines.push_back(joined(argv));
    EXPECT_EQ(lines, c.commandLines);
    EXPECT_EQ(shown(message), c.message);
  }
}

// The shown text, caption and icon of both messages, checked exactly.
TEST(MixerLauncher, TheMessagesWordForWord) {
  EXPECT_EQ(kNoMixerMessage.text,
            "There doesn't appear to be a 'mixer' for the selected input device.");
  EXPECT_EQ(kNoMixerMessage.caption, "Notification");
  EXPECT_EQ(kNoMixerMessage.icon, MessageIcon::Information);
  EXPECT_EQ(kMixerFailedMessage.text,
            "Can't seem to open the Windows mixer (SndVol32.exe or SndVol.exe) - sorry");
  EXPECT_EQ(kMixerFailedMessage.caption, "Minor problem");
  EXPECT_EQ(kMixerFailedMessage.icon, MessageIcon::Exclamation);
}

TEST(MixerLauncher, CommandLinesAreSignedAndSplitWithoutAShell) {
  // The id is printed as a signed 32-bit value: 0xFFFFFFFF gives -D-1 and 0x80000000 gives
  // -D-2147483648.
  EXPECT_EQ(mixerCommandLine(kMixerCommands[0], 2), "kestrel-recording-mixer -R -D2");
  EXPECT_EQ(mixerCommandLine(kMixerCommands[1], 0xFFFFFFFFu), "kestrel-terminal-mixer -R -D-1");
  EXPECT_EQ(mixerCommandLine(kMixerCommands[1], 0x80000000u),
            "kestrel-terminal-mixer -R -D-2147483648");
  // Splits on runs of spaces and tabs, so leading and trailing whitespace produce no empty
  // arguments.
  EXPECT_EQ(splitCommandLine("kestrel-recording-mixer -R -D12"),
            (std::vector<std::string>{"kestrel-recording-mixer", "-R", "-D12"}));
  // Quotes and shell characters are only text.
  EXPECT_EQ(splitCommandLine("  a\t'b c'  $(x);  "),
            (std::vector<std::string>{"a", "'b", "c'", "$(x);"}));
  // Whitespace alone gives no arguments at all.
  EXPECT_TRUE(splitCommandLine(" \t ").empty());
}

}  // namespace
}  // namespace kestrel
