// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows, without a window: the plot, the two rulers, the two level bars, the
// clip lamps and the bandwidth label, drawn from the analyser's blocks and redrawn by the
// commands that change what they show. The window, kestrel-snapshot and kestrel-analyze
// --picture all show a View, so they all show the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/analyser.h"
#include "display/displays.h"
#include "display/surface.h"
#include "export/spectrum_csv.h"
#include "view/held_traces.h"
#include "view/layout.h"

namespace kestrel {

// The level bars' and clip lamps' design sizes.
inline constexpr std::int32_t kLevelBarWidth = 291;
inline constexpr std::int32_t kLevelBarHeight = 9;

// Every call on the analyser's (the window's) thread. The View is the analyser's block observer
// for the display (its owner hands it levelsMeasured and displayStep, alone or with others).
// Change settings through the View's commands once it exists, so that what it shows follows.
class View final : public BlockObserver {
 public:
  // Shows the analyser's present settings at the design layout: both rulers drawn, the plot in
  // the colour of the visualisation. buttonFace is the desktop's face colour for controls: the
  // unlit clip lamps and the level bars' surrounds.
  explicit View(Analyser& analyser, Rgb buttonFace = kButtonFace);

  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- the commands; each changes its setting, then redraws what shows it
  // Amplitude scale (1..32 linear, kAmpSqrt, kAmp100dB, kAmp135dB): the amplitude ruler.
  void setAmplitudeScale(std::int32_t ampScale);
  // Weighting (kWeightingNone, kWeightingA): nothing is redrawn.
  void setWeighting(std::int32_t weighting);
  // Frequency scale (1, 2, 3, kFreqLog): both rulers, and the plot repainted.
  void setFrequencyScale(std::int32_t freqScale);
  // Visualisation: the spectrographs enable the three other frequency scales again and paint
  // the plot white; the spectrograms set the normal scale first (as that command does), disable
  // the other three and paint it black; the stereo vector paints it black. Both rulers always.
  void setVisualisation(Visualisation visualisation);
  // Sample rate, for the next Start: both rulers.
  void setSampleRate(std::int32_t sampleRate);
  // Analysed channel: nothing is redrawn.
  void setChannel(ChannelMode mode);
  // FFT size 2^bits: a new engine and window table, the average restarted, both rulers, and the
  // plot repainted.
  void changeFftSize(std::int32_t bits);
  // Window function: a new table and the average restarted; nothing is redrawn.
  void setWindow(WindowFunction window);
  // The self-test switch: nothing is redrawn; the next block reads it.
  void setSelfTest(bool on);
  // Every setting of wanted, through the commands above (the frequency scale before the
  // visualisation, as a user would choose them).
  void applySettings(const Settings& wanted);

  // The window's client area changed: the layout follows it, the plot's vertical scale is
  // recomputed, the plot keeps what its top-left corner showed (new area in its colour) and
  // both rulers are redrawn. False, and nothing changes, when the plot would have no room.
  bool resize(std::int32_t clientWidth, std::int32_t clientHeight);

  // --- beyond the live block: peak hold, freeze, reference traces
  // Peak hold on or off (either way it starts empty); Reset hold. Drawn by the next block, or
  // at once while frozen.
  void setPeakHold(bool on);
  void resetHold();
  bool peakHold() const { return held_->holdOn(); }
  // Freeze: the plot keeps the spectrum it shows (kept as powers, so a resize or a scale change
  // draws it again exactly) while blocks go on moving the level bars. A change of FFT size,
  // sample rate, visualisation, channel or window ends it; the next block is drawn as usual.
  void setFrozen(bool on);
  bool frozen() const { return frozen_; }
  // Store as A/B: the present spectrum (the long-time average when "Spectrograph with average"
  // is shown and past its warm-up, else the current block; the frozen one while frozen) with
  // the settings it was taken at. False, and the slot keeps what it holds, when there is no
  // spectrum yet (no block since the start or since a change of FFT size).
  bool storeReference(ReferenceSlot slot);
  // Load reference / Clear: the trace kept in the slot, or none.
  void setReference(ReferenceSlot slot, std::optional<ReferenceTrace> trace);
  void showReference(ReferenceSlot slot, bool on);
  const std::optional<ReferenceTrace>& reference(ReferenceSlot slot) const {
    return held_->reference(slot);
  }
  bool referenceShown(ReferenceSlot slot) const { return held_->shown(slot); }
  // Save spectrum: the present spectrum's columns (current, the average once past its warm-up,
  // the hold when on, the references, placed on the present bins by nearest frequency).
  SpectrumTable spectrumTable() const;

  // The desktop's face colour changed (a switch between light and dark): the unlit clip lamps
  // and the level bars' surrounds take it; a lit lamp stays lit and the bars keep their levels.
  void setButtonFace(Rgb buttonFace);

  // --- the markers on the spectrographs (numbered 1 and 2; index 0 and 1)
  // Marker index on the strongest bin drawn within kMarkerReach pixels of column x (the
  // nearest bin there before the first block). Nothing on the other visualisations or where no
  // bin lies.
  void placeMarker(int index, std::int32_t x);
  // Marker 1 on the strongest bin (DC left out).
  void markerToPeak();
  // Marker 1 on the strongest peak below its present one (from the strongest when it has none).
  void nextPeak();
  // Marker 1 (placed at the strongest bin when it has none) moved by delta bins, kept in range.
  void moveMarker(std::int32_t delta);
  void clearMarkers();
  // Marker 1 follows the strongest bin at every block.
  void setPeakMarker(bool on);
  bool peakMarker() const { return peakMarker_; }
  const std::optional<std::int32_t>& marker(int index) const {
    return markers_[static_cast<std::size_t>(index)];
  }
  bool hasMarkers() const { return markers_[0] || markers_[1]; }
  // The markers' line: each marker's frequency and level, with two also their differences;
  // then a line for each reference shown, naming its FFT size and window (and weighting and
  // rate where they are not the live ones), then the live ones that differ and how much higher
  // or lower its noise per bin reads than the live spectrum's.
  // Empty with no marker and no reference shown. While frozen, the levels are the frozen ones.
  std::string markersLine() const;
  // The cursor readout for the plot's pixel (x, y) on the present visualisation (the frozen
  // spectrum while frozen); empty where the plot shows nothing one can read.
  std::string cursorReading(std::int32_t x, std::int32_t y) const;

  // --- the BlockObserver's display part
  // The level bars and clip lamps.
  void levelsMeasured(const PeakScan& peaks) override;
  // The chosen visualisation onto the plot.
  void displayStep(const BlockResult& block) override;

  // --- what the window shows
  const Settings& settings() const { return analyser_.settings(); }
  const Layout& layout() const { return layout_; }
  std::int32_t levelsPerPixel() const { return levelsPerPixel_; }
  // Whether "Stretched x2", "Stretched x3" and "Logarithmic" can be chosen.
  bool frequencyScalesEnabled() const { return frequencyScalesEnabled_; }
  Rgb panelColour() const { return plot_.background(); }
  Rgb buttonFace() const { return buttonFace_; }
  Rgb clipLeft() const { return clipIndicatorColour(clipLeft_, buttonFace_); }
  Rgb clipRight() const { return clipIndicatorColour(clipRight_, buttonFace_); }
  const std::string& bandwidthLabel() const { return bandwidthLabel_; }

  // The surfaces, of which the controls show the top-left part: the plot all of it, the rulers
  // layout().image1 and layout().image2, the bars all of them. Only the View paints the plot:
  // what its display step remembers having drawn there depends on it.
  const Surface& plot() const { return plot_; }
  // What changed on the plot since the last take, for whoever shows it to repaint (see
  // Surface::takeChangedParts).
  std::span<const Rect> takePlotChanges() { return plot_.takeChangedParts(); }
  Surface& amplitudeRuler() { return amplitudeRuler_; }
  Surface& frequencyRuler() { return frequencyRuler_; }
  Surface& barLeft() { return barLeft_; }
  Surface& barRight() { return barRight_; }
  const Surface& amplitudeRuler() const { return amplitudeRuler_; }
  const Surface& frequencyRuler() const { return frequencyRuler_; }
  const Surface& barLeft() const { return barLeft_; }
  const Surface& barRight() const { return barRight_; }

 private:
  void drawAmplitudeRuler();
  void drawFrequencyRuler();
  void paintPlot(Rgb colour);
  void repaintPlot();
  void roomForTraces();
  void drawLevelBars();
  void resetCells();
  void keepCells(const BlockResult& block);
  // The spectrum the plot shows: the frozen transform output while frozen, else the last
  // block's, when it is of the present FFT size; else empty.
  std::span<const ComplexInt> spectrum() const;
  // The settings to read spectrum() with: the weighting it was drawn with while frozen.
  Settings readingSettings() const;
  std::string referenceLine(ReferenceSlot slot) const;
  std::int64_t power(std::int32_t bin) const;
  std::optional<std::int32_t> strongestBin() const;
  std::optional<double> markerDbfs(int index) const;
  void showMarkers();
  void updatePlotMarkers();
  // The spectrum as blocks leave it, kept for a freeze and to store a reference.
  struct Snapshot {
    std::int32_t bins = 0;  // 0: no block yet
    std::int32_t fftSize = 0;
    std::int32_t weighting = 0;  // what power was weighted with
    PeakScan peaks;
    std::array<ComplexInt, kMaxFftSize> output{};  // the block's transform output, for readouts
    std::array<double, kMaxBins> power{};          // the current block's (weighted) power per bin
    std::array<double, kMaxBins> meanPower{};      // the average's; 0 during its warm-up
    bool averaged = false;                         // the average is past its warm-up
    std::array<std::int16_t, 2 * static_cast<std::size_t>(kMaxBins)> silence{};
    std::array<std::int32_t, kMaxBins> binLevels{};
    std::array<std::int32_t, kMaxBins> avgLevels{};
  };
  void takeSnapshot(Snapshot& snapshot) const;
  // The spectrum a command works on: the frozen one, or the present one taken into taken.
  const Snapshot* presentSnapshot(std::unique_ptr<Snapshot>& taken) const;
  // Draws the frozen spectrum (and what is drawn over it) again on the present scales.
  void redrawFrozen();
  void unfreeze() { frozen_ = false; }
  // What the display step draws after the traces: the held peaks and references shown, then
  // the markers.
  std::span<const OverlayTrace> overlays();
  std::span<const PlotMarker> plotMarkers() const;

  Analyser& analyser_;
  Rgb buttonFace_;
  Layout layout_;
  std::int32_t levelsPerPixel_ = 32;  // until the first resize
  bool frequencyScalesEnabled_ = true;
  Surface plot_;
  // The display step's working arrays and its record of what it drew on plot_.
  std::unique_ptr<PlotWork> plotWork_ = std::make_unique<PlotWork>();
  Surface amplitudeRuler_{kAmplitudeRulerWidth, kAmplitudeRulerHeight};
  Surface frequencyRuler_{kFrequencyRulerWidth, kFrequencyRulerHeight};
  Surface barLeft_;
  Surface barRight_;
  bool clipLeft_ = false;  // the lamps are lit
  bool clipRight_ = false;
  // The levels the bars show; none before the first block.
  std::optional<std::int32_t> peakLeft_;
  std::optional<std::int32_t> peakRight_;
  std::string bandwidthLabel_;

  std::array<std::optional<std::int32_t>, 2> markers_;
  bool peakMarker_ = false;
  std::array<PlotMarker, 2> plotMarkers_;  // what the display step draws
  std::size_t plotMarkerCount_ = 0;
  std::int32_t spectrumBins_ = 0;  // bins of the last block drawn (0: none since the size changed)

  // The levels the spectrograms' cells were coloured with, kept per block shown (a slot per
  // column of "Spectrogram (H)", per row of "Spectrogram (V)"), newest at cellHead_. Sized at
  // each resize, never per block.
  std::vector<std::int32_t> cellLevels_;  // slots x cellLength_
  std::vector<std::int32_t> cellScale_;   // per slot: the amplitude scale of its levels
  std::vector<std::int32_t> cellBins_;    // per slot: the block's bins
  std::int32_t cellSlots_ = 0;
  std::int32_t cellLength_ = 0;
  std::int32_t cellHead_ = 0;
  std::int32_t cellsFilled_ = 0;  // slots holding a block shown on the plot now
  std::unique_ptr<HeldTraces> held_ = std::make_unique<HeldTraces>();
  std::unique_ptr<Snapshot> frozenBlock_ = std::make_unique<Snapshot>();
  bool frozen_ = false;
  PeakScan lastPeaks_;      // the last block's, for the colour of a frozen trace
  bool blockSeen_ = false;  // a block has been analysed since the start
};

// How far from the pointer a click looks for the strongest bin, in pixels.
inline constexpr std::int32_t kMarkerReach = 4;

}  // namespace kestrel
