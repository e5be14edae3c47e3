// SPDX-License-Identifier: GPL-3.0-or-later
// What the plot shows beyond the live block: the held peaks and the two reference traces, kept
// in the engine's units and mapped to the present scales each time they are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/complex_int.h"
#include "analysis/fft_sizes.h"
#include "analysis/settings.h"
#include "display/displays.h"
#include "export/spectrum_csv.h"

namespace kestrel {

enum class ReferenceSlot : std::size_t { A, B };
inline constexpr std::size_t kReferenceSlots = 2;

// Every call on the analyser's thread. Nothing here allocates per block: the hold's and the
// overlays' arrays are fixed, a reference's points are sized when it is stored.
class HeldTraces {
 public:
  // --- peak hold: per bin the highest power any block has had since it was switched on or reset
  bool holdOn() const { return holdOn_; }
  // On or off; either way what was held is forgotten.
  void setHold(bool on);
  void resetHold() { heldBins_ = 0; }
  // A block's transform output (bins = its level count) at settings: the held powers rise to
  // it. A block of another length than the held ones starts the hold again.
  void takeBlock(std::span<const ComplexInt> fftOutput, std::int32_t bins,
                 const Settings& settings);
  // The held levels in dBFS at the FFT size, one per bin; empty when nothing is held.
  std::vector<double> holdDbfs(std::int32_t fftSize) const;
  std::int32_t heldBins() const { return heldBins_; }

  // --- the reference traces
  const std::optional<ReferenceTrace>& reference(ReferenceSlot slot) const {
    return slot_(slot).trace;
  }
  // Keeps trace (or nothing) in the slot; whether it is shown does not change.
  void setReference(ReferenceSlot slot, std::optional<ReferenceTrace> trace);
  bool shown(ReferenceSlot slot) const { return slot_(slot).shown; }
  void setShown(ReferenceSlot slot, bool on) { slot_(slot).shown = on; }

  // Whether anything would be drawn over the spectrographs.
  bool anyOverlay() const;
  // The overlays for a plot of this height at settings and levelsPerPixel: the held peaks, then
  // reference A, then B, each only when on and present. Valid until the next call.
  std::span<const OverlayTrace> overlays(const Settings& settings, std::int32_t height,
                                         std::int32_t levelsPerPixel);

 private:
  // What the points of a trace were mapped for: the same key, the same points.
  struct MappedFor {
    std::int32_t ampScale = 0, freqScale = 0, sampleRate = 0, fftBits = 0;
    std::int32_t height = -1, levelsPerPixel = 0;
    friend bool operator==(const MappedFor&, const MappedFor&) = default;
  };
  static MappedFor keyOf(const Settings& settings, std::int32_t height,
                         std::int32_t levelsPerPixel) {
    return {settings.ampScale, settings.freqScale, settings.sampleRate, settings.fftBits, height,
            levelsPerPixel};
  }
  struct Slot {
    std::optional<ReferenceTrace> trace;
    bool shown = false;
    std::vector<Point> points;        // as many as the trace has levels
    std::optional<MappedFor> mapped;  // none: the points are to be mapped
  };
  Slot& slot_(ReferenceSlot slot) { return slots_[static_cast<std::size_t>(slot)]; }
  const Slot& slot_(ReferenceSlot slot) const { return slots_[static_cast<std::size_t>(slot)]; }

  bool holdOn_ = false;
  std::int32_t heldBins_ = 0;  // 0: nothing held yet
  std::int32_t heldFftSize_ = 0;
  std::array<double, kMaxBins> heldPower_{};  // the engine's (weighted) power per bin
  std::array<Point, kMaxBins> holdPoints_{};
  std::optional<MappedFor> holdMapped_;         // none: the points are all to be mapped
  std::array<std::int32_t, kMaxBins> risen_{};  // bins whose power rose since they were mapped
  std::size_t risenCount_ = 0;
  std::array<Slot, kReferenceSlots> slots_;
  std::array<OverlayTrace, 1 + kReferenceSlots> overlays_{};
};

}  // namespace kestrel
