// SPDX-License-Identifier: GPL-3.0-or-later
// The Mixer command without its window: which mixer serves the selected input, the two attempts
// at starting a recording mixer for it, and the message the window then shows, if any.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/wave_driver.h"
#include "diagnostics/process_starter.h"

namespace kestrel {

enum class MessageIcon { Information, Exclamation };

// A message box with one OK button.
struct MixerMessage {
  std::string_view text;
  std::string_view caption;
  MessageIcon icon;
};

// No mixer serves the selected input.
inline constexpr MixerMessage kNoMixerMessage{
    "There doesn't appear to be a 'mixer' for the selected input device.", "Notification",
    MessageIcon::Information};
// Neither recording mixer could be started.
inline constexpr MixerMessage kMixerFailedMessage{
    "Can't seem to open the Windows mixer (SndVol32.exe or SndVol.exe) - sorry", "Minor problem",
    MessageIcon::Exclamation};

// The two attempts, in order, as printf formats of the mixer id (signed decimal).
inline constexpr const char* kMixerCommands[] = {
    "kestrel-recording-mixer -R -D%i",
    "kestrel-terminal-mixer -R -D%i",
};

// The command line of an attempt for a mixer id.
std::string mixerCommandLine(const char* format, MixerId mixer);
// A command line as the argument vector it names: split at spaces and tabs, no quoting, no shell.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The Mixer command, called once the window has refreshed its device list and read the selected
// index (device, -1 when nothing is selected). Asks the driver which mixer serves the device;
// when none does, starts nothing and returns kNoMixerMessage. Any other answer goes on with the
// mixer id as the call left it (0 unless it set one): the attempts are tried in order until one
// starts, and kMixerFailedMessage comes back when none does. Nothing: a mixer was started.
std::optional<MixerMessage> launchRecordingMixer(WaveDriver& driver, DeviceId device,
                                                 ProcessStarter& starter);

}  // namespace kestrel
