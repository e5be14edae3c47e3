// SPDX-License-Identifier: GPL-3.0-or-later
// The transform input of one block: the previous buffer's frames, then the current buffer's,
// in the chosen channel mix, times the window, in fixed point.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/complex_int.h"
#include "analysis/settings.h"

namespace kestrel {

// One windowed sample: the low 32 bits of (window * s) >> k, with s the channel value of the
// stereo frame (left, right, left + right or left - right) and k 13 for one channel, 14 for a
// mix, so every mode has the same scale. The product is formed in 64 bits.
std::int32_t windowedSample(std::int16_t left, std::int16_t right, std::int32_t windowValue,
                            ChannelMode mode);

// fftInput[i] from frame i of previous, fftInput[n + i] from frame i of current, each weighted
// by the matching window entry; imaginary parts 0. previous and current hold n interleaved
// stereo frames each; windowTable and fftInput hold (at least) 2n values.
void assembleFftInput(std::span<const std::int16_t> previous, std::span<const std::int16_t> current,
                      std::span<const std::int32_t> windowTable, ChannelMode mode,
                      std::span<ComplexInt> fftInput);

}  // namespace kestrel
