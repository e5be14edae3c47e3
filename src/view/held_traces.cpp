// SPDX-License-Identifier: GPL-3.0-or-later
// The held peaks and reference traces: kept as powers and dBFS, drawn on the present scales.
#include "view/held_traces.h"

#include <algorithm>

#include "analysis/levels.h"
#include "display/traces_overlay.h"
#include "export/spectrum_levels.h"

namespace kestrel {

void HeldTraces::setHold(bool on) {
  holdOn_ = on;
  resetHold();
}

void HeldTraces::takeBlock(std::span<const ComplexInt> fftOutput, std::int32_t bins,
                           const Settings& settings) {
  if (!holdOn_ || bins <= 0 || bins > kMaxBins) return;
  const std::int32_t fftSize = 2 * bins;
  if (heldBins_ != bins || heldFftSize_ != fftSize) {
    std::fill(heldPower_.begin(), heldPower_.begin() + bins, 0.0);
    heldBins_ = bins;
    heldFftSize_ = fftSize;
    holdMapped_.reset();
  }
  // Once the peaks are held, a block raises a few bins at most: only their points are mapped
  // again, unless more rose than there is room to note.
  for (std::int32_t i = 0; i < bins; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    const double power = binPowerOf(fftOutput[bin], i, settings);
    if (power > heldPower_[bin]) {
      heldPower_[bin] = power;
      if (!holdMapped_) continue;
      if (risenCount_ == risen_.size()) {
        holdMapped_.reset();
        risenCount_ = 0;
        continue;
      }
      risen_[risenCount_++] = i;
    }
  }
}

std::vector<double> HeldTraces::holdDbfs(std::int32_t fftSize) const {
  std::vector<double> levels;
  if (heldBins_ == 0 || heldFftSize_ != fftSize) return levels;
  levels.reserve(static_cast<std::size_t>(heldBins_));
  for (std::int32_t i = 0; i < heldBins_; ++i)
    levels.push_back(dbfsOfPower(heldPower_[static_cast<std::size_t>(i)], fftSize));
  return levels;
}

void HeldTraces::setReference(ReferenceSlot slot, std::optional<ReferenceTrace> trace) {
  Slot& s = slot_(slot);
  s.trace = std::move(trace);
  s.points.assign(s.trace ? s.trace->levelDbfs.size() : 0, Point{});
  s.mapped.reset();
}

bool HeldTraces::anyOverlay() const {
  if (holdOn_ && heldBins_ > 0) return true;
  return std::any_of(slots_.begin(), slots_.end(),
                     [](const Slot& s) { return s.shown && s.trace.has_value(); });
}

std::span<const OverlayTrace> HeldTraces::overlays(const Settings& settings, std::int32_t height,
                                                   std::int32_t levelsPerPixel) {
  const LevelScale scale(settings.ampScale);
  const MappedFor key = keyOf(settings, height, levelsPerPixel);
  std::size_t count = 0;
  // The held peaks lie on the live trace's columns; a hold of another FFT size is not drawn.
  if (holdOn_ && heldBins_ > 0 && heldFftSize_ == settings.fftSize()) {
    const auto map = [&](std::int32_t i) {
      const auto bin = static_cast<std::size_t>(i);
      const float amplitude = amplitudeOfPowerFast(heldPower_[bin], heldFftSize_);
      holdPoints_[bin] = {binToX(i, settings),
                          (height - 1) - amplitudeToLevelFast(amplitude, scale) / levelsPerPixel};
    };
    if (holdMapped_ != key) {
      holdMapped_ = key;
      for (std::int32_t i = 0; i < heldBins_; ++i) map(i);
    } else {
      for (std::size_t r = 0; r < risenCount_; ++r) map(risen_[r]);
    }
    risenCount_ = 0;
    overlays_[count++] = {
        std::span<const Point>(holdPoints_).first(static_cast<std::size_t>(heldBins_)),
        kHoldColour};
  }
  const Rgb colours[kReferenceSlots] = {kReferenceAColour, kReferenceBColour};
  for (std::size_t r = 0; r < kReferenceSlots; ++r) {
    Slot& s = slots_[r];
    if (!s.shown || !s.trace) continue;
    // By frequency: a reference taken at another FFT size or rate lies where its frequencies are.
    // Mapped again only when a scale, the rate, the FFT size or the plot's height changed.
    if (s.mapped != key) {
      s.mapped = key;
      for (std::size_t i = 0; i < s.points.size(); ++i) {
        const float amplitude = amplitudeOfDbfs(s.trace->levelDbfs[i]);
        s.points[i] = {xOfFrequency(s.trace->frequencyHz[i], settings),
                       (height - 1) - amplitudeToLevelFast(amplitude, scale) / levelsPerPixel};
      }
    }
    overlays_[count++] = {s.points, colours[r]};
  }
  return std::span<const OverlayTrace>(overlays_).first(count);
}

}  // namespace kestrel
