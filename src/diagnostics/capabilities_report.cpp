// SPDX-License-Identifier: GPL-3.0-or-later
// Building the capabilities report line by line from the driver's records.
#include "diagnostics/capabilities_report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "capture/device_name.h"

namespace kestrel {
namespace {

// A line from a printf format. The lines are built with the very formats the report is defined
// by, so details such as "%#x" printing a bare 0 for zero come out as they should.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string line(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  return line;
}

// Counts and channel numbers are printed with "%i", as signed.
int asInt(std::uint32_t count) {
  return static_cast<int>(static_cast<std::int32_t>(count));
}

bool appendOutputs(WaveDriver& driver, std::vector<std::string>& lines) {
  const std::uint32_t count = driver.waveOutGetNumDevs();
  lines.emplace_back();
  lines.emplace_back("*** waveOut devices ***");
  for (std::uint32_t id = 0; id < count; ++id) {
    WAVEOUTCAPS caps;
    driver.waveOutGetDevCaps(static_cast<DeviceId>(id), caps);
    lines.push_back(printableName(caps.szPname));
    const bool volume = (caps.dwSupport & WAVECAPS_VOLUME) != 0;
    const bool independent = (caps.dwSupport & WAVECAPS_LRVOLUME) != 0;
    if (volume) {
      lines.emplace_back(independent ? " - Supports volume control (L/R independent)"
                                     : " - Supports volume control");
      std::uint32_t level = 0;
      driver.waveOutGetVolume(static_cast<DeviceId>(id), &level);
      const unsigned left = level & 0xFFFFu;
      const unsigned right = level >> 16;
      lines.push_back(" - Present volume: " + (independent ? formatted("L:%#x R:%#x", left, right)
                                                           : formatted("%#x", left)));
    }
    lines.emplace_back((caps.dwSupport & WAVECAPS_SAMPLEACCURATE) != 0
                           ? " - Claims sample-accurate position information"
                           : " - /!\\ Does NOT claim sample-accurate position information");
    lines.emplace_back();
  }
  return count > 0;
}

// One line per rate the device offers any format at, naming its 16-bit ones; 8-bit formats are
// not named, so a rate with only those shows its heading alone.
void appendRate(std::vector<std::string>& lines, std::uint32_t formats, std::uint32_t rateBits,
                const char* heading, std::uint32_t mono16, std::uint32_t stereo16) {
  if ((formats & rateBits) == 0) return;
  std::string line = heading;
  if ((formats & mono16) != 0) line += " 16bit mono";
  if ((formats & stereo16) != 0) line += " 16bit stereo";
  lines.push_back(std::move(line));
}

// Whether any input was listed.
bool appendInputs(WaveDriver& driver, std::vector<std::string>& lines) {
  const std::uint32_t count = driver.waveInGetNumDevs();
  lines.emplace_back();
  lines.emplace_back("*** waveIn devices ***");
  for (std::uint32_t id = 0; id < count; ++id) {
    WAVEINCAPS caps;
    driver.waveInGetDevCaps(static_cast<DeviceId>(id), caps);
    lines.push_back(printableName(caps.szPname));
    appendRate(lines, caps.dwFormats, 0x000F, " 11.025kHz :", WAVE_FORMAT_1M16, WAVE_FORMAT_1S16);
    appendRate(lines, caps.dwFormats, 0x00F0, " 22.050kHz :", WAVE_FORMAT_2M16, WAVE_FORMAT_2S16);
    appendRate(lines, caps.dwFormats, 0x0F00, " 44.100kHz :", WAVE_FORMAT_4M16, WAVE_FORMAT_4S16);
  }
  return count > 0;
}

const char* destinationTag(std::uint32_t componentType) {
  switch (componentType) {
    case MIXERLINE_COMPONENTTYPE_DST_WAVEIN:
      return "*DST_WAVEIN*";
    case MIXERLINE_COMPONENTTYPE_DST_SPEAKERS:
      return "*DST_SPEAKERS*";
    default:
      return "";
  }
}

bool appendMixers(WaveDriver& driver, std::vector<std::string>& lines) {
  const std::uint32_t count = driver.mixerGetNumDevs();
  lines.emplace_back();
  lines.emplace_back("*** 'Mixer' devices ***");
  for (MixerId id = 0; id < count; ++id) {
    MIXERCAPS caps;
    driver.mixerGetDevCaps(id, caps);
    lines.push_back(formatted("%s  (%i 'destinations')", printableName(caps.szPname).c_str(),
                              asInt(caps.cDestinations)));
    for (std::uint32_t d = 0; d < caps.cDestinations; ++d) {
      MIXERLINE destination;
      destination.dwDestination = d;
      destination.dwSource = 0;
      driver.mixerGetLineInfo(id, destination, MIXER_GETLINEINFOF_DESTINATION);
      lines.push_back(formatted(" %s  %s:  (%i 'connections')  %i Controls",
                                printableName(destination.szName).c_str(),
                                destinationTag(destination.dwComponentType),
                                asInt(destination.cConnections), asInt(destination.cControls)));
      for (std::uint32_t s = 0; s < destination.cConnections; ++s) {
        MIXERLINE source;
        source.dwDestination = d;
        source.dwSource = s;
        driver.mixerGetLineInfo(id, source, MIXER_GETLINEINFOF_SOURCE);
        lines.push_back(formatted("  i/p %s  [%i channels]", printableName(source.szName).c_str(),
                                  asInt(source.cChannels)));
      }
    }
    lines.emplace_back();
  }
  return count > 0;
}

}  // namespace

std::vector<std::string> capabilitiesReport(WaveDriver& driver) {
  std::vector<std::string> lines = {
      "The following information reveals how Windows' audio API views the audio capabilities of "
      "your computer. Such information may be useful for debugging purposes.",
      "For a detailed explanation of what this stuff means, see the Windows Multimedia API "
      "documentation for functions waveInGetDevCaps(), mixerGetDevCaps(), mixerGetLineInfo() "
      "etc., or Google-search for them on MSDN.",
  };
  // In this order: each appends its section.
  bool any = appendOutputs(driver, lines);
  any = appendInputs(driver, lines) || any;
  any = appendMixers(driver, lines) || any;
  // Three empty sections could mean a machine without sound devices or no sound server at all:
  // say which, under the introduction. (The lists are read once per action: this asks nothing
  // new of the server.)
  WAVEINCAPS probe;
  if (!any && isServerGone(driver.waveInGetDevCaps(WAVE_MAPPER, probe))) {
    lines.insert(lines.begin() + 2, std::string(kNoSoundServerLine));
  }
  return lines;
}

}  // namespace kestrel
