// SPDX-License-Identifier: GPL-3.0-or-later
// Assembly of the windowed, channel-mixed transform input from two capture buffers.
#include "capture/fft_input.h"

#include "analysis/numeric.h"
#include "base/contract.h"

namespace kestrel {

std::int32_t windowedSample(std::int16_t left, std::int16_t right, std::int32_t windowValue,
                            ChannelMode mode) {
  std::int32_t s = 0;
  int k = 14;  // one more bit of shift halves a two-channel sum or difference
  switch (mode) {
    case ChannelMode::Left:
      s = left;
      k = 13;
      break;
    case ChannelMode::Right:
      s = right;
      k = 13;
      break;
    case ChannelMode::Sum:
      s = left + right;
      break;
    case ChannelMode::Diff:
      s = left - right;
      break;
  }
  // A window sample times a sample (sum) can exceed 32 bits; the shift rounds toward minus
  // infinity and brings it back into range.
  return low32((static_cast<std::int64_t>(windowValue) * s) >> k);
}

void assembleFftInput(std::span<const std::int16_t> previous, std::span<const std::int16_t> current,
                      std::span<const std::int32_t> windowTable, ChannelMode mode,
                      std::span<ComplexInt> fftInput) {
  const std::size_t n = current.size() / 2;
  KESTREL_EXPECTS(previous.size() == current.size() && windowTable.size() >= 2 * n &&
                  fftInput.size() >= 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    fftInput[i] = {windowedSample(previous[2 * i], previous[2 * i + 1], windowTable[i], mode), 0};
    fftInput[n + i] = {windowedSample(current[2 * i], current[2 * i + 1], windowTable[n + i], mode),
                       0};
  }
}

}  // namespace kestrel
