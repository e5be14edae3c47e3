// SPDX-License-Identifier: GPL-3.0-or-later
// The average of power spectra over the analyser's averaging time: the latest transform, a
// sliding second or five, or everything since the last reset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "measure/tone_settings.h"

namespace kestrel::measure {

// Sliding averages are kept as four slots of a quarter of the time each plus the slot being
// filled, so they cover between the whole time and a quarter more, and cost four spectra of
// memory whatever the time. Memory is taken by configure() only.
class PowerAverage {
 public:
  static constexpr int kSlots = 4;

  // bins: the spectrum's length; transformsPerSecond: how often add() is called.
  void configure(std::size_t bins, double transformsPerSecond);
  void setMode(Averaging mode);  // restarts the average
  Averaging mode() const { return mode_; }
  void reset();

  void add(std::span<const double> powers);
  // Transforms in the average now.
  std::int64_t count() const { return partialCount_ + filled_ * slotLength_; }
  // Writes the average into out (the spectrum's length); nothing when count() is 0.
  void average(std::span<double> out) const;

 private:
  std::vector<double> partial_;             // the slot being filled
  std::vector<std::vector<double>> slots_;  // the last complete slots, a ring
  Averaging mode_ = Averaging::OneSecond;
  double transformsPerSecond_ = 1.0;
  std::int64_t slotLength_ = 1;  // transforms per complete slot
  std::int64_t partialCount_ = 0;
  std::int64_t filled_ = 0;  // complete slots held
  std::size_t next_ = 0;     // the slot the next complete one replaces
};

}  // namespace kestrel::measure
