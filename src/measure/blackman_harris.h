// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's window: a 7-term Blackman–Harris, whose sidelobes lie near −180 dB, so a
// tone's power stays inside its main lobe of ±7 bins and a harmonic 160 dB down is still seen.
#pragma once

#include <array>
#include <span>

namespace kestrel::measure {

// Half the main lobe's width in bins: the window's transform is zero 7 bins from its centre.
inline constexpr int kLobeHalfWidth = 7;

// The cosine terms a0 ... a6 (w = a0 − a1·cos x + a2·cos 2x − ...); they sum to 1.
inline constexpr std::array<double, 7> kBlackmanHarris7 = {
    0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
    0.01081174209837, 0.00077658482522, 0.00001388721735};

// Fills window with the periodic window of length window.size(), peak 1.
void fillBlackmanHarris7(std::span<double> window);

}  // namespace kestrel::measure
