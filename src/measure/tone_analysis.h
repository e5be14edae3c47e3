// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's figures computed from one averaged power spectrum: the definitions of
// frequency, level, THD, THD+N, SNR, SINAD, SFDR, ENOB and the harmonics, in one place.
#pragma once

#include <cstdint>
#include <span>

#include "measure/tone_results.h"
#include "measure/tone_settings.h"

namespace kestrel::measure {

// Frames the analyser transforms at a rate: the power of two nearest 0.35 s (16384 at 44.1 and
// 48 kHz), so the bins are about 3 Hz wide at every rate.
std::int32_t historyFrames(std::int32_t sampleRate);

// The bins of the band at a rate and transform length, first to last inclusive, and their
// number as noise bandwidth: the bins at 0 Hz and at the Nyquist frequency count half.
struct BandBins {
  std::int32_t first = 0;
  std::int32_t last = 0;
  double bins = 0.0;
};
BandBins bandBins(Band band, double sampleRate, std::int32_t fftSize);

// powers: bins 0 ... fftSize/2 of the averaged power spectrum, in units of a full-scale sine's
// power (a full-scale sine's lobe sums to 1). Uses the settings' fundamental and band.
ToneResults analysePowers(std::span<const double> powers, double sampleRate, std::int32_t fftSize,
                          const ToneSettings& settings);

}  // namespace kestrel::measure
