// SPDX-License-Identifier: GPL-3.0-or-later
// The traces drawn over the spectrographs after the live ones: held peaks and reference traces,
// each in a colour of its own, and where a frequency lies on the plot's scale.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/settings.h"
#include "display/displays.h"
#include "display/surface.h"

namespace kestrel {

// Distinct from the black (red when clipped) trace and the grey average, readable on white.
inline constexpr Rgb kHoldColour = rgb(0, 90, 230);         // blue
inline constexpr Rgb kReferenceAColour = rgb(230, 120, 0);  // orange
inline constexpr Rgb kReferenceBColour = rgb(0, 150, 70);   // green

// x of a frequency in Hz on the frequency scale of settings, as binToX places a bin: a bin's
// centre frequency lands on that bin's column. On the logarithmic scale everything below the
// third bin's frequency is at 0, as binToX has the first three bins.
std::int32_t xOfFrequency(double hz, const Settings& settings);

// Draws each overlay over the plot, only its segments with both ends in the columns
// [left, right) (what the display step's erase reaches), recording them when record is given.
void drawOverlayTraces(Surface& plot, std::span<const OverlayTrace> overlays, std::int32_t left,
                       std::int32_t right, PlotRecord* record);

}  // namespace kestrel
