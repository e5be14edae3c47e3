// SPDX-License-Identifier: GPL-3.0-or-later
// The 7-term Blackman–Harris window, periodic so that a tone on a bin's centre leaks nowhere.
#include "measure/blackman_harris.h"

#include <cmath>
#include <numbers>

namespace kestrel::measure {

void fillBlackmanHarris7(std::span<double> window) {
  const double step = 2.0 * std::numbers::pi / static_cast<double>(window.size());
  for (std::size_t n = 0; n < window.size(); ++n) {
    double value = 0.0;
    double sign = 1.0;
    for (std::size_t term = 0; term < kBlackmanHarris7.size(); ++term) {
      value += sign * kBlackmanHarris7[term] *
               std::cos(step * static_cast<double>(term) * static_cast<double>(n));
      sign = -sign;
    }
    window[n] = value;
  }
}

}  // namespace kestrel::measure
