// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the held peaks and reference traces over the spectrograph.
#include "display/traces_overlay.h"

#include <cmath>

#include "analysis/numeric.h"

namespace kestrel {

std::int32_t xOfFrequency(double hz, const Settings& settings) {
  const double bin =
      hz * static_cast<double>(settings.fftSize()) / static_cast<double>(settings.sampleRate);
  if (settings.freqScale != kFreqLog) {
    // A bin's centre may come back a hair under its index; it still belongs to that bin.
    const double column = std::floor(bin + 1e-6);
    return low32(truncToInt64(column)) * settings.freqScale;
  }
  // The logarithmic scale's first three bins share its left edge, as binToX has them.
  if (bin < 3.0 - 1e-6) return 0;
  return low32(truncToInt64(128.0 * std::log(hz * 0.05)));
}

void drawOverlayTraces(Surface& plot, std::span<const OverlayTrace> overlays, std::int32_t left,
                       std::int32_t right, PlotRecord* record) {
  for (const OverlayTrace& overlay : overlays) {
    const Pen pen{overlay.colour, 0};
    const std::span<const Point> points = overlay.points;
    std::size_t i = 0;
    while (i < points.size()) {
      // One run of points inside the columns, drawn as one polyline.
      while (i < points.size() && (points[i].x < left || points[i].x >= right)) ++i;
      const std::size_t first = i;
      while (i < points.size() && points[i].x >= left && points[i].x < right) ++i;
      const std::size_t count = i - first;
      if (count < 2) continue;
      plot.polyline(points.data() + first, count, pen);
      if (record != nullptr) record->addPolyline(points.data() + first, count);
    }
  }
}

}  // namespace kestrel
