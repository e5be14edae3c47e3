// SPDX-License-Identifier: GPL-3.0-or-later
// The averaging of power spectra: sums of powers, divided only when the average is read.
#include "measure/power_average.h"

#include <algorithm>
#include <cmath>

#include "base/contract.h"

namespace kestrel::measure {

// Sizes every buffer for bins, then setMode recomputes the slot length from the new rate and
// clears the sums, so the rate must be stored before that call.
void PowerAverage::configure(std::size_t bins, double transformsPerSecond) {
  partial_.assign(bins, 0.0);
  slots_.assign(kSlots, std::vector<double>(bins, 0.0));
  transformsPerSecond_ = transformsPerSecond;
  setMode(mode_);
}

void PowerAverage::setMode(Averaging mode) {
  mode_ = mode;
  const double seconds = mode == Averaging::FiveSeconds ? 5.0 : 1.0;
  // At 12 transforms a second, one second gives llround(0.25 × 12) = 3 transforms per slot and
  // five seconds gives 15; the minimum of 1 lets slots complete at very low rates.
  slotLength_ = std::max<std::int64_t>(1, std::llround(seconds / kSlots * transformsPerSecond_));
  reset();
}

void PowerAverage::reset() {
  std::fill(partial_.begin(), partial_.end(), 0.0);
  partialCount_ = 0;
  filled_ = 0;
  next_ = 0;
}

void PowerAverage::add(std::span<const double> powers) {
  KESTREL_EXPECTS(powers.size() == partial_.size());
  // Overwrites rather than sums, and filled_ stays 0, so the average is just the latest transform.
  if (mode_ == Averaging::OneBlock) {
    std::copy(powers.begin(), powers.end(), partial_.begin());
    partialCount_ = 1;
    return;
  }
  for (std::size_t k = 0; k < powers.size(); ++k) partial_[k] += powers[k];
  ++partialCount_;
  const bool sliding = mode_ == Averaging::OneSecond || mode_ == Averaging::FiveSeconds;
  // Modes that are not sliding never complete a slot, so partial_ sums everything since the last
  // reset.
  if (sliding && partialCount_ == slotLength_) {
    // The slot is complete: it replaces the oldest, and a new one starts empty.
    std::swap(slots_[next_], partial_);
    std::fill(partial_.begin(), partial_.end(), 0.0);
    next_ = (next_ + 1) % kSlots;
    filled_ = std::min<std::int64_t>(filled_ + 1, kSlots);
    partialCount_ = 0;
  }
}

void PowerAverage::average(std::span<double> out) const {
  KESTREL_EXPECTS(out.size() == partial_.size());
  const std::int64_t n = count();
  if (n == 0) return;
  std::copy(partial_.begin(), partial_.end(), out.begin());
  // Slots fill from index 0 before the ring wraps, so the first filled_ entries are always the
  // complete ones.
  for (std::int64_t slot = 0; slot < filled_; ++slot) {
    const std::vector<double>& sums = slots_[static_cast<std::size_t>(slot)];
    for (std::size_t k = 0; k < out.size(); ++k) out[k] += sums[k];
  }
  const double scale = 1.0 / static_cast<double>(n);
  for (double& value : out) value *= scale;
}

}  // namespace kestrel::measure
