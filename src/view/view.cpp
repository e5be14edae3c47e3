// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' effects on what the window shows, the resize, and the display part of a block.
#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/levels.h"
#include "export/spectrum_levels.h"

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
  if (held_->holdOn()) held_->takeBlock(analyser_.work().fftOutput, block.bins(), settings());
  if (!held_->anyOverlay()) {
    kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_);
    return;
  }
  kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_,
                       held_->overlays(settings(), plot_.height(), levelsPerPixel_));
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
  if (!blockSeen_) {
    snapshot.bins = 0;
    return;
  }
  const std::int32_t fftSize = analyser_.analysis().sizes().fftSize;
  const std::int32_t bins = fftSize / 2;
  snapshot.bins = bins;
  snapshot.fftSize = fftSize;
  snapshot.peaks = lastPeaks_;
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
  kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_,
                       held_->overlays(settings(), plot_.height(), levelsPerPixel_));
}

void View::storeReference(ReferenceSlot slot) {
  std::unique_ptr<Snapshot> taken;
  const Snapshot* s = frozenBlock_.get();
  if (!frozen_) {
    taken = std::make_unique<Snapshot>();
    takeSnapshot(*taken);
    s = taken.get();
  }
  ReferenceTrace trace;
  trace.metadata = spectrumMetadata(settings());
  // The average only once it holds something; during its warm-up the current block.
  const bool average =
      settings().visualisation == Visualisation::SpectrographAverage && s->averaged;
  if (s->bins > 0) {
    trace.metadata.fftSize = s->fftSize;
    for (std::int32_t i = 0; i < s->bins; ++i) {
      const auto bin = static_cast<std::size_t>(i);
      trace.frequencyHz.push_back(static_cast<double>(i) * settings().sampleRate / s->fftSize);
      trace.levelDbfs.push_back(
          dbfsOfPower(average ? s->meanPower[bin] : s->power[bin], s->fftSize));
    }
  }
  setReference(slot, std::move(trace));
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
  const Snapshot* s = frozenBlock_.get();
  if (!frozen_) {
    taken = std::make_unique<Snapshot>();
    takeSnapshot(*taken);
    s = taken.get();
  }
  SpectrumTable table;
  table.metadata = spectrumMetadata(settings());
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
