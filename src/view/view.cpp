// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' effects on what the window shows, the resize, and the display part of a block.
#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <cstdlib>
#include "analysis/levels.h"
#include "analysis/window.h"
#include "export/spectrum_levels.h"

#include "view/cursor_reading.h"

namespace kestrel {

namespace {
// The plot's colour for a visualisation: white under the spectrographs, black otherwise.
Rgb panelColourFor(Visualisation visualisation) {
  return isSpectrograph(visualisation) ? kWhite : kBlack;
}
}  // namespace

View::View(Analyser& analyser, Rgb buttonFace)
    : analyser_(analyser),
      buttonFace_(buttonFace),
      layout_(designLayout()),
      plot_(layout_.panel1.width, layout_.panel1.height, panelColourFor(settings().visualisation)),
      barLeft_(kLevelBarWidth, kLevelBarHeight, buttonFace),
      barRight_(kLevelBarWidth, kLevelBarHeight, buttonFace) {
  frequencyScalesEnabled_ = !isSpectrogram(settings().visualisation);
  roomForTraces();
  drawAmplitudeRuler();
  drawFrequencyRuler();
}

void View::roomForTraces() {
  // The display step's record of what it drew holds a column each: room for the plot's width
  // now, so that the first block after a resize does not allocate it.
  plotWork_->record.reserve(plot_.width());
  // The spectrograms' cells: a slot per column (H) or row (V), each as long as the other side.
  const auto width = static_cast<std::size_t>(plot_.width());
  const auto height = static_cast<std::size_t>(plot_.height());
  cellLevels_.assign(width * height, 0);
  cellScale_.assign(std::max(width, height), 0);
  cellBins_.assign(std::max(width, height), 0);
  resetCells();
}

void View::resetCells() {
  // A repaint or resize leaves no block's cells on the plot.
  const bool horizontal = settings().visualisation == Visualisation::SpectrogramH;
  cellSlots_ = horizontal ? plot_.width() : plot_.height();
  cellLength_ = horizontal ? plot_.height() : plot_.width();
  cellHead_ = 0;
  cellsFilled_ = 0;
}

void View::keepCells(const BlockResult& block) {
  if (cellSlots_ <= 0) return;
  cellHead_ = (cellHead_ + 1) % cellSlots_;
  const auto slot = static_cast<std::size_t>(cellHead_);
  const std::int32_t kept = std::min(block.bins(), cellLength_);
  std::copy_n(block.binLevels.begin(), kept,
              cellLevels_.begin() + static_cast<std::ptrdiff_t>(slot * cellLength_));
  cellScale_[slot] = settings().ampScale;
  cellBins_[slot] = kept;
  cellsFilled_ = std::min(cellsFilled_ + 1, cellSlots_);
}

void View::drawAmplitudeRuler() {
  kestrel::drawAmplitudeRuler(amplitudeRuler_, layout_.image1.width, layout_.image1.height,
                              settings(), levelsPerPixel_);
}

void View::drawFrequencyRuler() {
  bandwidthLabel_ =
      kestrel::drawFrequencyRuler(frequencyRuler_, layout_.image2.width, layout_.image2.height,
                                  layout_.image1.width, settings());
}

void View::paintPlot(Rgb colour) {
  plot_.setBackground(colour);
  repaintPlot();
}

void View::repaintPlot() {
  plot_.repaint();
  resetCells();
}

void View::setAmplitudeScale(std::int32_t ampScale) {
  analyser_.setAmpScale(ampScale);
  drawAmplitudeRuler();
  if (frozen_) redrawFrozen();
}

void View::setWeighting(std::int32_t weighting) {
  analyser_.setWeighting(weighting);
}

void View::setFrequencyScale(std::int32_t freqScale) {
  analyser_.setFreqScale(freqScale);
  drawFrequencyRuler();
  drawAmplitudeRuler();
  repaintPlot();
  if (frozen_) redrawFrozen();
}

void View::setVisualisation(Visualisation visualisation) {
  unfreeze();
  analyser_.setVisualisation(visualisation);
  if (isSpectrogram(visualisation)) {
    // The spectrograms show one pixel per bin: the normal scale, chosen in full.
    setFrequencyScale(1);
    frequencyScalesEnabled_ = false;
  } else if (isSpectrograph(visualisation)) {
    frequencyScalesEnabled_ = true;
  }
  drawAmplitudeRuler();
  drawFrequencyRuler();
  paintPlot(panelColourFor(visualisation));
}

void View::setSampleRate(std::int32_t sampleRate) {
  if (sampleRate != settings().sampleRate) {
    unfreeze();
    held_->resetHold();
  }
  analyser_.setSampleRate(sampleRate);
  drawAmplitudeRuler();
  drawFrequencyRuler();
}

void View::setChannel(ChannelMode mode) {
  if (mode != settings().channelMode) {
    unfreeze();
    held_->resetHold();
  }
  analyser_.setChannelMode(mode);
}

void View::changeFftSize(std::int32_t bits) {
  unfreeze();
  held_->resetHold();
  analyser_.changeFftSize(bits);
  // A bin is another frequency at another size, and the last spectrum is of the old one.
  spectrumBins_ = 0;
  markers_ = {};
  updatePlotMarkers();
  drawFrequencyRuler();
  drawAmplitudeRuler();
  repaintPlot();
}

void View::setWindow(WindowFunction window) {
  unfreeze();
  analyser_.setWindow(window);
}

void View::setSelfTest(bool on) {
  analyser_.setSelfTest(on);
}

void View::applySettings(const Settings& wanted) {
  setAmplitudeScale(wanted.ampScale);
  setWeighting(wanted.weighting);
  setFrequencyScale(wanted.freqScale);
  setVisualisation(wanted.visualisation);
  setSampleRate(wanted.sampleRate);
  setChannel(wanted.channelMode);
  setWindow(wanted.window);
  changeFftSize(wanted.fftBits);
  setSelfTest(wanted.selfTest);
}

bool View::resize(std::int32_t clientWidth, std::int32_t clientHeight) {
  const std::optional<Layout> layout = layoutFor(clientWidth, clientHeight);
  if (!layout) return false;
  layout_ = *layout;
  levelsPerPixel_ = levelsPerPixelFor(layout_.panel1.height);
  plot_.resize(layout_.panel1.width, layout_.panel1.height);
  roomForTraces();
  drawAmplitudeRuler();
  drawFrequencyRuler();
  if (frozen_) redrawFrozen();
  return true;
}

void View::setButtonFace(Rgb buttonFace) {
  if (buttonFace == buttonFace_) return;
  buttonFace_ = buttonFace;
  // The surrounds are what the bars' sections leave of their background: the whole bar before
  // the first block.
  for (Surface* bar : {&barLeft_, &barRight_}) {
    bar->setBackground(buttonFace);
    bar->repaint();
  }
  drawLevelBars();
}

void View::levelsMeasured(const PeakScan& peaks) {
  lastPeaks_ = peaks;
  clipLeft_ = peaks.clipLeft;
  clipRight_ = peaks.clipRight;
  peakLeft_ = peaks.peakLeft();
  peakRight_ = peaks.peakRight();
  drawLevelBars();
}

void View::drawLevelBars() {
  if (peakLeft_) drawLevelBar(barLeft_, *peakLeft_);
  if (peakRight_) drawLevelBar(barRight_, *peakRight_);
}

void View::displayStep(const BlockResult& block) {
  blockSeen_ = true;
  // Frozen: the plot keeps what it shows; the bars have moved already.
  if (frozen_) return;
  spectrumBins_ = block.bins();
  if (peakMarker_ && isSpectrograph(settings().visualisation)) markers_[0] = strongestBin();
  updatePlotMarkers();
  if (held_->holdOn()) held_->takeBlock(analyser_.work().fftOutput, block.bins(), settings());
  kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_, overlays(),
                       plotMarkers());
  if (isSpectrogram(settings().visualisation)) keepCells(block);
}

std::span<const OverlayTrace> View::overlays() {
  if (!held_->anyOverlay()) return {};
  return held_->overlays(settings(), plot_.height(), levelsPerPixel_);
}

std::span<const PlotMarker> View::plotMarkers() const {
  return {plotMarkers_.data(), plotMarkerCount_};
}

// --- markers and readouts

std::span<const ComplexInt> View::spectrum() const {
  const std::int32_t fftSize = settings().fftSize();
  if (frozen_) {
    // A change of FFT size ends a freeze, so a frozen block is of the present size.
    if (frozenBlock_->bins != fftSize / 2) return {};
    return {frozenBlock_->output.data(), static_cast<std::size_t>(fftSize)};
  }
  if (spectrumBins_ != fftSize / 2) return {};
  return {analyser_.work().fftOutput.data(), static_cast<std::size_t>(fftSize)};
}

Settings View::readingSettings() const {
  Settings reading = settings();
  if (frozen_ && frozenBlock_->bins > 0) reading.weighting = frozenBlock_->weighting;
  return reading;
}

std::int64_t View::power(std::int32_t bin) const {
  return displayPower(spectrum()[static_cast<std::size_t>(bin)], bin, readingSettings());
}

std::optional<std::int32_t> View::strongestBin() const {
  if (spectrum().empty()) return std::nullopt;
  const std::int32_t bins = settings().fftSize() / 2;
  std::int32_t best = 1;
  std::int64_t bestPower = power(1);
  for (std::int32_t bin = 2; bin < bins; ++bin) {
    const std::int64_t p = power(bin);
    if (p > bestPower) {
      best = bin;
      bestPower = p;
    }
  }
  return best;
}

void View::updatePlotMarkers() {
  // The numbers the display step draws, from the markers as they are now.
  plotMarkerCount_ = 0;
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    if (markers_[i]) {
      plotMarkers_[plotMarkerCount_++] = {*markers_[i], static_cast<std::int32_t>(i) + 1};
    }
  }
}

void View::showMarkers() {
  updatePlotMarkers();
  if (!isSpectrograph(settings().visualisation)) return;
  // Between blocks the last traces are drawn again with the markers as they are now; after a
  // repaint nothing is, and the next block draws them.
  redrawMarkers(plot_, *plotWork_, overlays(), plotMarkers());
}

void View::placeMarker(int index, std::int32_t x) {
  if (!isSpectrograph(settings().visualisation) || index < 0 || index > 1) return;
  const std::int32_t bins = settings().fftSize() / 2;
  const bool havePowers = !spectrum().empty();
  std::optional<std::int32_t> chosen;
  std::int64_t chosenPower = -1;
  std::int32_t chosenDistance = kMarkerReach + 1;
  for (std::int32_t bin = 0; bin < bins; ++bin) {
    const std::int32_t distance = std::abs(binToX(bin, settings()) - x);
    if (distance > kMarkerReach) continue;
    const std::int64_t p = havePowers ? power(bin) : 0;
    if (p > chosenPower || (p == chosenPower && distance < chosenDistance)) {
      chosen = bin;
      chosenPower = p;
      chosenDistance = distance;
    }
  }
  if (!chosen) return;
  markers_[static_cast<std::size_t>(index)] = chosen;
  showMarkers();
}

void View::markerToPeak() {
  if (!isSpectrograph(settings().visualisation)) return;
  const std::optional<std::int32_t> peak = strongestBin();
  if (!peak) return;
  markers_[0] = peak;
  showMarkers();
}

void View::nextPeak() {
  if (!isSpectrograph(settings().visualisation) || spectrum().empty()) return;
  if (!markers_[0]) {
    markerToPeak();
    return;
  }
  const std::int32_t bins = settings().fftSize() / 2;
  const std::int64_t below = power(*markers_[0]);
  std::optional<std::int32_t> next;
  std::int64_t nextPower = -1;
  for (std::int32_t bin = 1; bin + 1 < bins; ++bin) {
    const std::int64_t p = power(bin);
    // A local maximum (the first of a flat top), lower than the marker's.
    if (!(p > power(bin - 1) && p >= power(bin + 1)) || p >= below) continue;
    if (p > nextPower) {
      next = bin;
      nextPower = p;
    }
  }
  if (!next) return;
  markers_[0] = next;
  showMarkers();
}

void View::moveMarker(std::int32_t delta) {
  if (!isSpectrograph(settings().visualisation)) return;
  if (!markers_[0]) {
    markerToPeak();
    return;
  }
  const std::int32_t bins = settings().fftSize() / 2;
  markers_[0] = std::clamp(*markers_[0] + delta, 0, bins - 1);
  showMarkers();
}

void View::clearMarkers() {
  markers_ = {};
  showMarkers();
}

void View::setPeakMarker(bool on) {
  peakMarker_ = on;
  if (on) markerToPeak();
}

std::optional<double> View::markerDbfs(int index) const {
  const std::optional<std::int32_t>& bin = markers_[static_cast<std::size_t>(index)];
  if (!bin || spectrum().empty()) return std::nullopt;
  return powerDbfs(power(*bin), readingSettings());
}

std::string View::markersLine() const {
  std::string line;
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::int32_t>& bin = markers_[static_cast<std::size_t>(i)];
    if (!bin) continue;
    if (!line.empty()) line += "    ";
    line += std::to_string(i + 1) + ": " + fixed(binFrequency(*bin, settings()), 1) + " Hz";
    if (const std::optional<double> dbfs = markerDbfs(i)) {
      line += ' ';
      line += dbfsText(*dbfs);
    }
  }
  if (markers_[0] && markers_[1]) {
    const double df =
        binFrequency(*markers_[1], settings()) - binFrequency(*markers_[0], settings());
    line += "    \u0394f " + fixed(df, 1) + " Hz";
    const std::optional<double> a = markerDbfs(0);
    const std::optional<double> b = markerDbfs(1);
    if (a && b && std::isfinite(*a) && std::isfinite(*b)) line += ", \u0394dB " + fixed(*b - *a, 1);
  }
  for (const ReferenceSlot slot : {ReferenceSlot::A, ReferenceSlot::B}) {
    const std::string reference = referenceLine(slot);
    if (reference.empty()) continue;
    if (!line.empty()) line += '\n';
    line += reference;
  }
  return line;
}

namespace {
// A window's name in a spectrum file as the FFT Window menu gives it; a name this program does
// not write stays as the file has it.
std::string windowCaption(const std::string& name) {
  if (name == "hanning") return "Hanning";
  if (name == "kaiser-bessel") return "Kaiser-Bessel";
  if (name == "flat-top") return "Flat-top";
  return name;
}

// The window's equivalent noise bandwidth in bins, N sum(w^2) / (sum w)^2: the share of white
// noise one bin gathers, against a tone that every window reads at its own level. In bins it
// hardly depends on the size, so each window's is worked out once, at one size.
double noiseBandwidthBins(WindowFunction window) {
  static const std::array<double, 3> bandwidths = [] {
    constexpr std::int32_t kSize = 4096;
    std::array<double, 3> result{};
    std::vector<std::int32_t> table(kSize);
    for (const WindowFunction w :
         {WindowFunction::Hanning, WindowFunction::KaiserBessel, WindowFunction::FlatTop}) {
      fillWindowTable(w, table);
      double sum = 0;
      double squares = 0;
      for (const std::int32_t value : table) {
        sum += value;
        squares += static_cast<double>(value) * value;
      }
      result[static_cast<std::size_t>(w)] = kSize * squares / (sum * sum);
    }
    return result;
  }();
  return bandwidths[static_cast<std::size_t>(window)];
}
}  // namespace

std::string View::referenceLine(ReferenceSlot slot) const {
  const std::optional<ReferenceTrace>& trace = held_->reference(slot);
  if (!held_->shown(slot) || !trace || trace->frequencyHz.empty()) return {};
  const std::string letter = slot == ReferenceSlot::A ? "A" : "B";
  const SpectrumMetadata& taken = trace->metadata;
  const SpectrumMetadata live = spectrumMetadata(settings());
  const std::int32_t liveSize = settings().fftSize();
  std::string line =
      letter + ": FFT " + std::to_string(taken.fftSize) + ", " + windowCaption(taken.window);
  if (taken.weighting != live.weighting)
    line += taken.weighting == "a" ? ", A-weighted" : ", zero-weighted";
  if (taken.sampleRate != live.sampleRate) line += ", " + std::to_string(taken.sampleRate) + " Hz";
  const bool sizeDiffers = taken.fftSize != liveSize;
  const bool windowDiffers = taken.window != live.window;
  const bool weightingDiffers = taken.weighting != live.weighting;
  const bool rateDiffers = taken.sampleRate != live.sampleRate;
  if (!sizeDiffers && !windowDiffers && !weightingDiffers && !rateDiffers)
    return line + " (same as live)";
  std::string differences;
  const auto add = [&differences](const std::string& text) {
    if (!differences.empty()) differences += ", ";
    differences += text;
  };
  if (sizeDiffers) add("FFT " + std::to_string(liveSize));
  if (windowDiffers) add(windowCaption(live.window));
  if (weightingDiffers) add(live.weighting == "a" ? "A-weighted" : "zero-weighted");
  if (rateDiffers) add(std::to_string(live.sampleRate) + " Hz");
  line += " (live: " + differences;
  if ((sizeDiffers || windowDiffers) && taken.fftSize > 0) {
    // A bin gathers noise in proportion to the window's noise bandwidth over the FFT size (3 dB
    // less per doubling of the size), while a tone keeps its level. A window this program does
    // not know leaves the size's share alone.
    double shift = 10.0 * std::log10(static_cast<double>(liveSize) / taken.fftSize);
    bool bandwidthKnown = true;
    if (windowDiffers) {
      if (const std::optional<WindowFunction> takenWindow = windowNamed(taken.window)) {
        shift += 10.0 * std::log10(noiseBandwidthBins(*takenWindow) /
                                   noiseBandwidthBins(settings().window));
      } else {
        bandwidthKnown = false;
      }
    }
    if (bandwidthKnown || sizeDiffers) {
      const std::string db = fixed(std::abs(shift), 1);
      line += "; " + letter + "'s noise per bin reads ";
      line += db == "0.0" ? std::string("as live's")
                          : db + " dB " + (shift > 0 ? "higher" : "lower") + " than live";
      if (!bandwidthKnown) line += ", from the FFT size alone";
    }
  }
  return line + ")";
}

std::string View::cursorReading(std::int32_t x, std::int32_t y) const {
  const Visualisation visualisation = settings().visualisation;
  if (x < 0 || y < 0 || x >= plot_.width() || y >= plot_.height()) return {};
  if (isSpectrograph(visualisation)) return spectrographReading(x, readingSettings(), spectrum());
  if (!isSpectrogram(visualisation)) return {};
  // (H): time leftwards from the column next to the right edge, bins upwards; (V): time upwards
  // from the row above the bottom, bins rightwards. The last column or row stays background.
  const bool horizontal = visualisation == Visualisation::SpectrogramH;
  const std::int32_t age = horizontal ? plot_.width() - 2 - x : plot_.height() - 2 - y;
  const std::int32_t bin = horizontal ? plot_.height() - 1 - y : x;
  if (age < 0) return {};
  std::optional<CellLevel> cell;
  if (age < cellsFilled_) {
    const auto slot =
        static_cast<std::size_t>(((cellHead_ - age) % cellSlots_ + cellSlots_) % cellSlots_);
    if (bin >= cellBins_[slot]) return {};
    const double blockSeconds =
        static_cast<double>(settings().blockFrames()) / settings().sampleRate;
    cell = CellLevel{
        cellLevels_[slot * static_cast<std::size_t>(cellLength_) + static_cast<std::size_t>(bin)],
        cellScale_[slot], age * blockSeconds};
  } else if (bin >= settings().fftSize() / 2) {
    return {};
  }
  return spectrogramReading(bin, cell, settings());
}

// --- peak hold, freeze, reference traces

void View::setPeakHold(bool on) {
  held_->setHold(on);
  if (frozen_) redrawFrozen();
}

void View::resetHold() {
  held_->resetHold();
  if (frozen_) redrawFrozen();
}

void View::takeSnapshot(Snapshot& snapshot) const {
  const std::int32_t fftSize = analyser_.analysis().sizes().fftSize;
  const std::int32_t bins = fftSize / 2;
  // Nothing before the first block, nor after a change of FFT size before the next one.
  if (!blockSeen_ || spectrumBins_ != bins) {
    snapshot.bins = 0;
    return;
  }
  snapshot.bins = bins;
  snapshot.fftSize = fftSize;
  snapshot.weighting = settings().weighting;
  snapshot.peaks = lastPeaks_;
  std::copy_n(analyser_.work().fftOutput.begin(), fftSize, snapshot.output.begin());
  const LongTimeAverage& average = analyser_.analysis().average;
  snapshot.averaged = average.avgCount >= 1;
  const auto& output = analyser_.work().fftOutput;
  for (std::int32_t i = 0; i < bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    snapshot.power[bin] = binPowerOf(output[bin], i, settings());
    // As the engine has it: rounded to double before its root; 0 during the warm-up.
    snapshot.meanPower[bin] =
        snapshot.averaged ? static_cast<double>(static_cast<long double>(average.avgAccum[bin]) *
                                                256.0L / average.avgCount)
                          : 0.0;
  }
}

const View::Snapshot* View::presentSnapshot(std::unique_ptr<Snapshot>& taken) const {
  if (frozen_) return frozenBlock_.get();
  taken = std::make_unique<Snapshot>();
  takeSnapshot(*taken);
  return taken.get();
}

void View::setFrozen(bool on) {
  if (on == frozen_) return;
  frozen_ = on;
  if (on) takeSnapshot(*frozenBlock_);
}

void View::redrawFrozen() {
  Snapshot& s = *frozenBlock_;
  if (s.bins == 0 || s.fftSize != settings().fftSize() || !isSpectrograph(settings().visualisation))
    return;
  const LevelScale scale(settings().ampScale);
  for (std::int32_t i = 0; i < s.bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    s.binLevels[bin] = amplitudeToLevelFast(amplitudeOfPowerFast(s.power[bin], s.fftSize), scale);
    s.avgLevels[bin] =
        amplitudeToLevelFast(amplitudeOfPowerFast(s.meanPower[bin], s.fftSize), scale);
  }
  const auto n = static_cast<std::size_t>(s.bins);
  const BlockResult block{std::span<const std::int16_t>(s.silence).first(2 * n),
                          std::span<const std::int16_t>(s.silence).first(2 * n), s.peaks,
                          std::span<const std::int32_t>(s.binLevels).first(n),
                          std::span<const std::int32_t>(s.avgLevels).first(n)};
  kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_, overlays(),
                       plotMarkers());
}

bool View::storeReference(ReferenceSlot slot) {
  std::unique_ptr<Snapshot> taken;
  const Snapshot* s = presentSnapshot(taken);
  // Nothing to keep: the slot keeps what it holds.
  if (s->bins == 0) return false;
  ReferenceTrace trace;
  trace.metadata = spectrumMetadata(readingSettings());
  trace.metadata.fftSize = s->fftSize;
  // The average only once it holds something; during its warm-up the current block.
  const bool average =
      settings().visualisation == Visualisation::SpectrographAverage && s->averaged;
  for (std::int32_t i = 0; i < s->bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    trace.frequencyHz.push_back(static_cast<double>(i) * settings().sampleRate / s->fftSize);
    trace.levelDbfs.push_back(dbfsOfPower(average ? s->meanPower[bin] : s->power[bin], s->fftSize));
  }
  setReference(slot, std::move(trace));
  return true;
}

void View::setReference(ReferenceSlot slot, std::optional<ReferenceTrace> trace) {
  held_->setReference(slot, std::move(trace));
  if (frozen_) redrawFrozen();
}

void View::showReference(ReferenceSlot slot, bool on) {
  held_->setShown(slot, on);
  if (frozen_) redrawFrozen();
}

namespace {
// The level of a trace at the entry whose frequency is nearest to hz.
double nearestLevel(const ReferenceTrace& trace, double hz) {
  const auto& f = trace.frequencyHz;
  auto it = std::lower_bound(f.begin(), f.end(), hz);
  if (it == f.end()) --it;
  if (it != f.begin() && std::abs(*(it - 1) - hz) <= std::abs(*it - hz)) --it;
  return trace.levelDbfs[static_cast<std::size_t>(it - f.begin())];
}
}  // namespace

SpectrumTable View::spectrumTable() const {
  std::unique_ptr<Snapshot> taken;
  const Snapshot* s = presentSnapshot(taken);
  SpectrumTable table;
  table.metadata = spectrumMetadata(readingSettings());
  const std::int32_t fftSize = s->bins > 0 ? s->fftSize : settings().fftSize();
  table.metadata.fftSize = fftSize;
  const std::int32_t bins = fftSize / 2;
  std::vector<double> current;
  std::vector<double> average;
  for (std::int32_t i = 0; i < bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    table.frequencyHz.push_back(static_cast<double>(i) * settings().sampleRate / fftSize);
    if (s->bins > 0) {
      current.push_back(dbfsOfPower(s->power[bin], fftSize));
      if (s->averaged) average.push_back(dbfsOfPower(s->meanPower[bin], fftSize));
    }
  }
  if (!current.empty()) table.trace(Trace::Current) = std::move(current);
  if (!average.empty()) table.trace(Trace::Average) = std::move(average);
  std::vector<double> hold = held_->holdDbfs(fftSize);
  if (held_->holdOn() && hold.size() == static_cast<std::size_t>(bins))
    table.trace(Trace::Hold) = std::move(hold);
  const Trace columns[kReferenceSlots] = {Trace::ReferenceA, Trace::ReferenceB};
  for (std::size_t r = 0; r < kReferenceSlots; ++r) {
    const auto& ref = held_->reference(static_cast<ReferenceSlot>(r));
    if (!ref || ref->frequencyHz.empty()) continue;
    std::vector<double> levels;
    for (const double hz : table.frequencyHz) levels.push_back(nearestLevel(*ref, hz));
    table.trace(columns[r]) = std::move(levels);
  }
  return table;
}

}  // namespace kestrel
