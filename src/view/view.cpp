// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' effects on what the window shows, the resize, and the display part of a block.
#include "view/view.h"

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
}

void View::setWeighting(std::int32_t weighting) {
  analyser_.setWeighting(weighting);
}

void View::setFrequencyScale(std::int32_t freqScale) {
  analyser_.setFreqScale(freqScale);
  drawFrequencyRuler();
  drawAmplitudeRuler();
  repaintPlot();
}

void View::setVisualisation(Visualisation visualisation) {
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
  analyser_.setSampleRate(sampleRate);
  drawAmplitudeRuler();
  drawFrequencyRuler();
}

void View::setChannel(ChannelMode mode) {
  analyser_.setChannelMode(mode);
}

void View::changeFftSize(std::int32_t bits) {
  analyser_.changeFftSize(bits);
  drawFrequencyRuler();
  drawAmplitudeRuler();
  repaintPlot();
}

void View::setWindow(WindowFunction window) {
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
  kestrel::displayStep(plot_, block, settings(), levelsPerPixel_, *plotWork_);
}

}  // namespace kestrel
