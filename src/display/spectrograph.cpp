// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrograph (level against frequency, optionally over the long-time average) and the
// per-block display step that picks the chosen visualisation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "analysis/fft_sizes.h"
#include "analysis/numeric.h"
#include "base/contract.h"
#include "display/displays.h"
#include "display/font.h"
#include "display/traces_overlay.h"

namespace kestrel {

namespace {

constexpr std::int32_t kStrip = 64;  // bins erased and redrawn together
constexpr Rgb kTraceColour = kBlack;
constexpr Rgb kClippedColour = rgb(255, 0, 0);
constexpr Rgb kAverageColour = rgb(128, 128, 128);

void drawStrips(Surface& plot, std::span<const Point> points, std::int32_t n,
                const Rgb (&colours)[2], std::int32_t traces, PlotRecord* record) {
  KESTREL_EXPECTS(n > 0 && n % kStrip == 0);
  KESTREL_EXPECTS((traces == 1 || traces == 2) &&
                  points.size() >= static_cast<std::size_t>(traces) * static_cast<std::size_t>(n));
  const Pen pens[2] = {{colours[0], 0}, {colours[1], 0}};
  for (std::int32_t s = 0; s < n; s += kStrip) {
    // The current block's points give the strip's edges; both traces share their x positions.
    const std::int32_t left = points[s].x;
    const std::int32_t right = points[s + kStrip - 1].x + 3;
    if (record != nullptr) {
      record->erase(plot, left, right);
    } else {
      plot.fillRect(left, 0, right, plot.height(), Brush{kWhite});
    }
    // The average first, the current block over it.
    for (std::int32_t t = traces - 1; t >= 0; --t) {
      const Point* trace = points.data() + static_cast<std::ptrdiff_t>(t) * n;
      // From the previous strip's last point, so the joining segment is drawn as well.
      const Point* first = s == 0 ? trace : trace + s - 1;
      const std::size_t count = s == 0 ? kStrip : kStrip + 1;
      plot.polyline(first, count, pens[t]);
      if (record != nullptr) record->addPolyline(first, count);
    }
  }
}

constexpr std::int32_t kTriangleRows = 5;  // widening by a pixel each side per row
// The number's top above the triangle's apex: its digit's ink ends a row or two above the
// triangle.
constexpr std::int32_t kNumberAbove = kTriangleRows + 2 + font::kBaseline;

std::int32_t digitHalf(std::int32_t number) {
  const char digit = static_cast<char>('0' + number);
  return font::textWidth(std::string_view(&digit, 1)) / 2 + 1;
}

// The apex stays low enough for the number to fit under the plot's top edge.
Point markerApex(Point tracePoint) {
  return {tracePoint.x, std::max(tracePoint.y - 2, kNumberAbove)};
}

// Markers over the current trace (the first n points), each recorded so that the next erase of
// its columns takes it away. right is where the strips' erase ends: a marker is kept left of
// it, as nothing right of it is ever erased.
void drawMarkerTriangles(Surface& plot, std::span<const Point> points, std::int32_t n,
                         std::span<const PlotMarker> markers, PlotRecord& record) {
  const std::int32_t right = points[static_cast<std::size_t>(n) - 1].x + 3;
  for (const PlotMarker& marker : markers) {
    if (marker.bin < 0 || marker.bin >= n || marker.number < 0 || marker.number > 9) continue;
    Point at = points[static_cast<std::size_t>(marker.bin)];
    Rect box = markerBox(at, marker.number);
    if (box.right > right) {
      at.x -= box.right - right;
      box = markerBox(at, marker.number);
    }
    const Point apex = markerApex(at);
    for (std::int32_t row = 0; row < kTriangleRows; ++row) {
      plot.fillRect(apex.x - row, apex.y - row, apex.x + row + 1, apex.y - row + 1,
                    Brush{kMarkerColour});
    }
    const char digit = static_cast<char>('0' + marker.number);
    plot.textOut(apex.x, apex.y - kNumberAbove, std::string_view(&digit, 1), TextAlign::CentreTop,
                 kMarkerColour);
    record.addRect(box);
  }
}

}  // namespace

Rect markerBox(Point tracePoint, std::int32_t number) {
  const Point apex = markerApex(tracePoint);
  const std::int32_t half = std::max(kTriangleRows, digitHalf(number) + 1);
  return {apex.x - half, apex.y - kNumberAbove, apex.x + half + 1, apex.y + 1};
}

void PlotRecord::begin(const Surface& plot) {
  // A resize moves the generation on as well, so an unchanged one means an unchanged size.
  if (known_ && generation_ == plot.paintGeneration()) return;
  // Nothing known of the plot as it is: every row of every column may hold anything.
  // Allocates only when the plot is wider than ever, never for a block of an unchanged plot.
  known_ = false;
  width_ = plot.width();
  height_ = plot.height();
  top_.assign(static_cast<std::size_t>(width_), 0);
  bottom_.assign(static_cast<std::size_t>(width_), height_);
}

void PlotRecord::end(const Surface& plot) {
  known_ = true;
  generation_ = plot.paintGeneration();
}

void PlotRecord::reserve(std::int32_t columns) {
  top_.reserve(static_cast<std::size_t>(std::max(columns, 0)));
  bottom_.reserve(static_cast<std::size_t>(std::max(columns, 0)));
}

void PlotRecord::erase(Surface& plot, std::int32_t left, std::int32_t right) {
  left = std::max(left, 0);
  right = std::min(right, width_);
  // Outside each column's rows every pixel is white, so painting white over the box of all the
  // strip's rows gives the same picture; row by row it is one short run each, far cheaper than
  // a rectangle per column unless the box is mostly white already.
  std::int32_t boxTop = height_;
  std::int32_t boxBottom = 0;
  std::int64_t rows = 0;
  for (std::int32_t x = left; x < right; ++x) {
    const auto column = static_cast<std::size_t>(x);
    const std::int32_t top = top_[column];
    const std::int32_t bottom = bottom_[column];
    if (top >= bottom) continue;
    boxTop = std::min(boxTop, top);
    boxBottom = std::max(boxBottom, bottom);
    rows += bottom - top;
  }
  if (boxTop < boxBottom) {
    const std::int64_t box = std::int64_t{right - left} * (boxBottom - boxTop);
    if (box <= 4 * rows) {
      plot.fillRect(left, boxTop, right, boxBottom, Brush{kWhite});
    } else {
      for (std::int32_t x = left; x < right; ++x) {
        const auto column = static_cast<std::size_t>(x);
        const std::int32_t top = top_[column];
        const std::int32_t bottom = bottom_[column];
        if (top < bottom) plot.fillRect(x, top, x + 1, bottom, Brush{kWhite});
      }
    }
  }
  for (std::int32_t x = left; x < right; ++x) {
    top_[static_cast<std::size_t>(x)] = height_;
    bottom_[static_cast<std::size_t>(x)] = 0;
  }
}

void PlotRecord::addPolyline(const Point* points, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    const Point a = points[i - 1];
    const Point b = points[i];
    if (a.x >= 0 && a.x < width_ && b.x >= 0 && b.x < width_ &&
        (b.x - a.x == 1 || a.x - b.x == 1)) {
      // Neighbouring columns, nearly every segment of a trace: both take the segment's rows.
      const std::int32_t top = std::max(std::min(a.y, b.y), 0);
      const std::int32_t bottom = std::min(std::max(a.y, b.y) + 1, height_);
      if (top >= bottom) continue;
      for (const std::int32_t x : {a.x, b.x}) {
        auto& columnTop = top_[static_cast<std::size_t>(x)];
        auto& columnBottom = bottom_[static_cast<std::size_t>(x)];
        columnTop = std::min(columnTop, top);
        columnBottom = std::max(columnBottom, bottom);
      }
      continue;
    }
    addRect(
        {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
  }
}

void PlotRecord::addRect(const Rect& rect) {
  const std::int32_t left = std::max(rect.left, 0);
  const std::int32_t right = std::min(rect.right, width_);
  const std::int32_t top = std::max(rect.top, 0);
  const std::int32_t bottom = std::min(rect.bottom, height_);
  if (top >= bottom) return;
  for (std::int32_t x = left; x < right; ++x) {
    const auto column = static_cast<std::size_t>(x);
    top_[column] = std::min(top_[column], top);
    bottom_[column] = std::max(bottom_[column], bottom);
  }
}

std::int32_t binToX(std::int32_t bin, const Settings& settings) {
  if (settings.freqScale != kFreqLog) return bin * settings.freqScale;
  // Bins 0..2 would give ln of 0 or of a tiny value; they share the left edge.
  if (bin < 3) return 0;
  // 128 ln(f / 20 Hz), evaluated left to right as the scale has always been: a bin below 20 Hz
  // lies left of the panel.
  double ratio = static_cast<double>(settings.sampleRate) / static_cast<double>(settings.fftSize());
  ratio = ratio * static_cast<double>(bin);
  ratio = ratio * 0.05;
  const double x = 128.0 * std::log(ratio);
  return low32(truncToInt64(x));
}

void mapLevelsToPoints(std::span<const std::int32_t> levels, std::span<Point> points,
                       std::size_t first, std::int32_t height, const Settings& settings,
                       std::int32_t levelsPerPixel) {
  KESTREL_EXPECTS(levelsPerPixel > 0);
  KESTREL_EXPECTS(first <= points.size() && levels.size() <= points.size() - first);
  // No clamping: a level above the top gives a negative y and the surface clips the line.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    points[first + i] = {binToX(static_cast<std::int32_t>(i), settings),
                         (height - 1) - levels[i] / levelsPerPixel};
  }
}

void drawSpectrograph(Surface& plot, std::span<const Point> points, std::int32_t n,
                      const Rgb (&colours)[2], std::int32_t traces) {
  drawStrips(plot, points, n, colours, traces, nullptr);
}

void drawSpectrograph(Surface& plot, std::span<const Point> points, std::int32_t n,
                      const Rgb (&colours)[2], std::int32_t traces, PlotRecord& record) {
  drawStrips(plot, points, n, colours, traces, &record);
}

namespace {

void displayStepWith(Surface& plot, const BlockResult& block, const Settings& settings,
                     std::int32_t levelsPerPixel, PlotWork& work, bool remember,
                     std::span<const OverlayTrace> overlays, std::span<const PlotMarker> markers) {
  const std::int32_t n = block.bins();
  // The block sizes the analyser offers are whole strips and fit the fixed capacity.
  KESTREL_EXPECTS(n > 0 && n <= kMaxBins && n % kStrip == 0);
  KESTREL_EXPECTS(block.avgLevels.size() == block.binLevels.size() &&
                  block.previous.size() == 2 * block.binLevels.size() &&
                  block.current.size() == 2 * block.binLevels.size());
  const bool clipped = block.peaks.clipped();

  switch (settings.visualisation) {
    case Visualisation::Spectrograph:
    case Visualisation::SpectrographAverage: {
      const bool average = settings.visualisation == Visualisation::SpectrographAverage;
      std::span<Point> plotPoints = work.plotPoints;
      mapLevelsToPoints(block.binLevels, plotPoints, 0, plot.height(), settings, levelsPerPixel);
      if (average) {
        mapLevelsToPoints(block.avgLevels, plotPoints, static_cast<std::size_t>(n), plot.height(),
                          settings, levelsPerPixel);
      }
      const Rgb colours[2] = {clipped ? kClippedColour : kTraceColour, kAverageColour};
      if (!remember) {
        drawStrips(plot, plotPoints, n, colours, average ? 2 : 1, nullptr);
        return;
      }
      work.record.begin(plot);
      drawStrips(plot, plotPoints, n, colours, average ? 2 : 1, &work.record);
      // Only where the strips' erase reaches: from the first bin's column to the last's.
      const auto last = static_cast<std::size_t>(n - 1);
      if (!overlays.empty()) {
        drawOverlayTraces(plot, overlays, plotPoints[0].x, plotPoints[last].x + 3, &work.record);
      }
      if (!markers.empty()) drawMarkerTriangles(plot, plotPoints, n, markers, work.record);
      work.record.end(plot);
      work.bins = n;
      work.traces = average ? 2 : 1;
      work.colours[0] = colours[0];
      work.colours[1] = colours[1];
      return;
    }
    case Visualisation::SpectrogramH:
      work.bins = 0;
      drawSpectrogramColumn(plot, block.binLevels);
      break;
    case Visualisation::SpectrogramV:
      work.bins = 0;
      drawSpectrogramRow(plot, block.binLevels);
      break;
    case Visualisation::StereoVector:
      work.bins = 0;
      drawStereoVector(plot, block.current, block.previous, clipped, work.stereoTrace);
      break;
  }
}

}  // namespace

void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel, PlotWork& work) {
  displayStepWith(plot, block, settings, levelsPerPixel, work, true, {}, {});
}

void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel, PlotWork& work,
                 std::span<const OverlayTrace> overlays, std::span<const PlotMarker> markers) {
  displayStepWith(plot, block, settings, levelsPerPixel, work, true, overlays, markers);
}

bool redrawMarkers(Surface& plot, PlotWork& work, std::span<const OverlayTrace> overlays,
                   std::span<const PlotMarker> markers) {
  if (work.bins == 0 || !work.record.holds(plot)) return false;
  // The strips' erase takes the old overlays and markers with the traces; all are drawn again.
  work.record.begin(plot);
  const Rgb colours[2] = {work.colours[0], work.colours[1]};
  drawStrips(plot, work.plotPoints, work.bins, colours, work.traces, &work.record);
  const auto last = static_cast<std::size_t>(work.bins - 1);
  if (!overlays.empty()) {
    drawOverlayTraces(plot, overlays, work.plotPoints[0].x, work.plotPoints[last].x + 3,
                      &work.record);
  }
  if (!markers.empty()) drawMarkerTriangles(plot, work.plotPoints, work.bins, markers, work.record);
  work.record.end(plot);
  return true;
}

void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel) {
  const auto work = std::make_unique<PlotWork>();
  displayStepWith(plot, block, settings, levelsPerPixel, *work, false, {}, {});
}

}  // namespace kestrel
