// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the analyser draws, as functions of their inputs and a surface: no hidden state,
// so the window, the tools and the tests get the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/fft_sizes.h"
#include "analysis/peaks.h"
#include "analysis/settings.h"
#include "display/surface.h"

namespace kestrel {

// --- rulers (black on white, drawn into surfaces of their design sizes of which a control
// shows the top-left width x height part)
inline constexpr std::int32_t kAmplitudeRulerWidth = 40;
inline constexpr std::int32_t kAmplitudeRulerHeight = 1200;
inline constexpr std::int32_t kFrequencyRulerWidth = 2600;
inline constexpr std::int32_t kFrequencyRulerHeight = 33;

// The vertical scale left of the plot; width x height is the ruler control's present size and
// levelsPerPixel the plot's vertical scale (display-level units per row, > 0).
void drawAmplitudeRuler(Surface& ruler, std::int32_t width, std::int32_t height,
                        const Settings& settings, std::int32_t levelsPerPixel);
// The horizontal scale under the plot; x0 is the amplitude ruler's width (the plot's left edge
// relative to this ruler). Returns the bandwidth label's text.
std::string drawFrequencyRuler(Surface& ruler, std::int32_t width, std::int32_t height,
                               std::int32_t x0, const Settings& settings);
// "(Approx %iHz bandwidth per FFT-bin)" for the settings.
std::string bandwidthLabel(std::int32_t sampleRate, std::int32_t fftSize);
// A labelled tick of the frequency ruler: its frequency and its x relative to the plot's left
// edge, as drawFrequencyRuler places it.
struct RulerTick {
  std::int32_t frequency = 0;
  std::int32_t x = 0;
  friend bool operator==(const RulerTick&, const RulerTick&) = default;
};
// Every labelled tick drawFrequencyRuler draws for the settings, left to right (none where the
// ruler shows no frequencies).
std::vector<RulerTick> labelledFrequencyTicks(const Settings& settings);

// --- the plot
// What one analysed block hands to the display step: n = bins() levels of each kind, and the
// two buffers it analysed, n interleaved stereo frames (2n samples) each.
struct BlockResult {
  std::span<const std::int16_t> previous;
  std::span<const std::int16_t> current;
  PeakScan peaks;
  std::span<const std::int32_t> binLevels;
  std::span<const std::int32_t> avgLevels;

  std::int32_t bins() const { return static_cast<std::int32_t>(binLevels.size()); }
};

// What the display step has drawn over the plot's white, column by column, so that a strip's
// erase paints only those rows: outside them every pixel of the column is white. It holds only
// for the plot as the step left it: the step begins by comparing the plot's paint generation with
// the one it ended at, and anything else that painted the plot in between (a repaint, a resize,
// a scroll, another visualisation) has moved it on, so the record forgets itself. The traces are
// recorded here, and so is whatever the step draws after them (markers, held peaks, reference
// traces): each strip's erase clears all of it, and the traces and the rest are drawn again.
class PlotRecord {
 public:
  // Starts a step on plot: unless the plot is as the last step left it, nothing is known and the
  // next erase of each strip paints all of it. Allocates only when the plot's width is new.
  void begin(const Surface& plot);
  // Paints white over the columns [left, right) where anything recorded may lie, and forgets
  // them: the same pixels as painting the whole strip.
  void erase(Surface& plot, std::int32_t left, std::int32_t right);
  // Widens each column's rows by what a polyline through count points paints: a line paints
  // only inside the box of its two ends.
  void addPolyline(const Point* points, std::size_t count);
  // Widens each column's rows by a rectangle (right and bottom exclusive).
  void addRect(const Rect& rect);
  // Ends the step: what is recorded holds for the plot as it is now.
  void end(const Surface& plot);
  // Whether the plot is as the last step left it.
  bool holds(const Surface& plot) const { return known_ && generation_ == plot.paintGeneration(); }
  // Room for a plot of this many columns, so that the first step after a resize does not
  // allocate.
  void reserve(std::int32_t columns);

 private:
  bool known_ = false;  // the plot is as the step that ended at generation_ left it
  std::uint64_t generation_ = 0;
  std::int32_t width_ = 0;  // the plot's size during the step
  std::int32_t height_ = 0;
  std::vector<std::int32_t> top_;     // per column: rows top .. bottom - 1 may not be white
  std::vector<std::int32_t> bottom_;  // (top >= bottom: the whole column is white)
};

// A marker on the spectrograph: a small numbered triangle over the current trace at its bin.
struct PlotMarker {
  std::int32_t bin = 0;
  std::int32_t number = 1;  // 1 or 2, drawn over the triangle
};
inline constexpr Rgb kMarkerColour = rgb(0, 128, 255);
// Where a marker lies on the plot (its triangle and number), before clipping to the plot.
Rect markerBox(Point tracePoint, std::int32_t number);

// What the display step keeps from block to block and its working arrays: owned by whoever
// owns the plot, so that no block allocates or needs a large stack.
struct PlotWork {
  std::array<Point, 2 * static_cast<std::size_t>(kMaxBins)> plotPoints;  // current, average
  std::array<Point, kMaxBins> stereoTrace;
  PlotRecord record;
  // The last spectrograph step's traces, so that markers can be drawn again over them between
  // blocks: bins per trace (0: none), traces, their colours.
  std::int32_t bins = 0;
  std::int32_t traces = 0;
  Rgb colours[2] = {kBlack, kBlack};
};

// A trace drawn over the spectrographs after the live ones (held peaks, a reference): its
// points left to right on the plot as it is, and its colour.
struct OverlayTrace {
  std::span<const Point> points;
  Rgb colour;
};

// The per-block display step: draws the chosen visualisation onto the plot surface. The block
// must be whole strips of 64 bins, at most kMaxBins, with both level arrays and both buffers
// of its length. The spectrograph erases only what work.record says the last step drew; the
// picture is the same as with whole strips erased.
void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel, PlotWork& work);
// The same with overlays (held peaks, references) and then markers drawn on the spectrographs
// after the traces and recorded with them, so the next step's erase takes them away with the
// traces. Overlays are drawn only over the columns the strips' erase reaches (see
// drawOverlayTraces). Other visualisations draw neither.
void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel, PlotWork& work,
                 std::span<const OverlayTrace> overlays, std::span<const PlotMarker> markers);
// Draws the last spectrograph step's traces again with these overlays and markers, when the plot
// is as that step left it (a marker placed or moved between blocks). False, and nothing drawn,
// otherwise.
bool redrawMarkers(Surface& plot, PlotWork& work, std::span<const OverlayTrace> overlays,
                   std::span<const PlotMarker> markers);
// The same for a one-off drawing, with nothing remembered: whole strips erased. Allocates its
// working arrays, so it is not for the block path.
void displayStep(Surface& plot, const BlockResult& block, const Settings& settings,
                 std::int32_t levelsPerPixel);

// The spectrograph's parts, for tests and the benchmark.
// x of bin i on the frequency scale.
std::int32_t binToX(std::int32_t bin, const Settings& settings);
// points[first + i] for every level i: (x of bin i, (height - 1) - level / levelsPerPixel).
// points must have room for them.
void mapLevelsToPoints(std::span<const std::int32_t> levels, std::span<Point> points,
                       std::size_t first, std::int32_t height, const Settings& settings,
                       std::int32_t levelsPerPixel);
// Draws 1 or 2 traces of n points each (the average under the current block) in strips of 64
// bins: n is a positive multiple of 64 and points holds traces * n points.
void drawSpectrograph(Surface& plot, std::span<const Point> points, std::int32_t n,
                      const Rgb (&colours)[2], std::int32_t traces);
// The same, erasing each strip through the record and recording the traces: between
// record.begin(plot) and record.end(plot), with whatever is drawn after the traces recorded too.
void drawSpectrograph(Surface& plot, std::span<const Point> points, std::int32_t n,
                      const Rgb (&colours)[2], std::int32_t traces, PlotRecord& record);

// --- spectrograms
Rgb horizontalColour(std::int32_t level);
Rgb verticalColour(std::int32_t level);
void drawSpectrogramColumn(Surface& plot, std::span<const std::int32_t> binLevels);
void drawSpectrogramRow(Surface& plot, std::span<const std::int32_t> binLevels);

// --- stereo vector
Point stereoPoint(std::int16_t left, std::int16_t right);
// Both buffers hold the same number of interleaved stereo frames, at most kMaxBins.
void drawStereoVector(Surface& plot, std::span<const std::int16_t> current,
                      std::span<const std::int16_t> previous, bool clipped);
// The same with the trace's points in the caller's storage (at least as many as frames).
void drawStereoVector(Surface& plot, std::span<const std::int16_t> current,
                      std::span<const std::int16_t> previous, bool clipped, std::span<Point> trace);

// --- level meters
// One peak-level bar from a peak-to-peak value p (0 .. 65535) onto the bar's surface.
void drawLevelBar(Surface& bar, std::int32_t peakToPeak);
inline constexpr Rgb kClipLit = rgb(255, 96, 96);
// The controls' own face colour where no desktop palette says otherwise: the unlit clip lamp
// and the bars' surrounds.
inline constexpr Rgb kButtonFace = rgb(239, 239, 239);
constexpr Rgb clipIndicatorColour(bool clipped, Rgb buttonFace = kButtonFace) {
  return clipped ? kClipLit : buttonFace;
}

}  // namespace kestrel
