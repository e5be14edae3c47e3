// SPDX-License-Identifier: GPL-3.0-or-later
// The capabilities report: what the wave-out, wave-in and mixer interface says about every
// device, as the lines the Help command's dialog and kestrel-analyze --capabilities show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "capture/wave_driver.h"

namespace kestrel {

// The report, one string per line (empty strings are empty lines): two lines of introduction,
// then the wave-out, wave-in and mixer sections, each an empty line, its heading and its devices.
// Reads only; every query is made whatever the one before it answered, with its record cleared
// first, so a failed query shows an empty name and zero counts and flags. Names are shown whole
// and on one line (printableName).
// With no sound server to ask, kNoSoundServerLine follows the introduction and the three
// sections stay empty.
std::vector<std::string> capabilitiesReport(WaveDriver& driver);

inline constexpr std::string_view kNoSoundServerLine =
    "The sound server could not be reached (PulseAudio or PipeWire is not running, or "
    "PULSE_SERVER names another), so no device is listed below.";

}  // namespace kestrel
