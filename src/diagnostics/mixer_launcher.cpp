// SPDX-License-Identifier: GPL-3.0-or-later
// The Mixer command's logic over the wave driver and the process starter.
#include "diagnostics/mixer_launcher.h"

#include <cstdint>
#include <cstdio>

namespace kestrel {

// Measures first, then writes. For example, "kestrel-recording-mixer -R -D%i" with mixer 3 gives
// "kestrel-recording-mixer -R -D3". A format error returns an empty string.
std::string mixerCommandLine(const char* format, MixerId mixer) {
  // Signed, as the command line has always shown it.
  const int id = static_cast<std::int32_t>(mixer);
  const int length = std::snprintf(nullptr, 0, format, id);
  std::string line(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // Uses size+1 because snprintf also writes the terminating NUL, which std::string keeps room
  // for.
  if (length > 0) std::snprintf(line.data(), line.size() + 1, format, id);
  return line;
}

// Treats runs of spaces and tabs as one separator, so "a  -R\t-D2" gives {"a","-R","-D2"}. Blank
// input gives no arguments.
std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  std::size_t at = 0;
  while (true) {
    at = commandLine.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = commandLine.find_first_of(" \t", at);
    // When end is npos, substr clamps the length and takes the rest of the line.
    args.emplace_back(commandLine.substr(at, end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return args;
}

std::optional<MixerMessage> launchRecordingMixer(WaveDriver& driver, DeviceId device,
                                                 ProcessStarter& starter) {
  MixerId mixer = 0;
  // Only NODRIVER stops here. Any other error goes on with mixer still 0.
  if (driver.mixerGetID(device, &mixer, MIXER_OBJECTF_WAVEIN) == MMSYSERR_NODRIVER) {
    return kNoMixerMessage;
  }
  // Unconfirmed also counts as started, so the second attempt runs only when the first definitely
  // failed.
  for (const char* format : kMixerCommands) {
    if (hasStarted(starter.start(splitCommandLine(mixerCommandLine(format, mixer))))) {
      return std::nullopt;
    }
  }
  return kMixerFailedMessage;
}

}  // namespace kestrel
