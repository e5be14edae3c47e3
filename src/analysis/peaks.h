// SPDX-License-Identifier: GPL-3.0-or-later
// The peak and clip scan of one block: per channel, the largest and smallest sample over the
// previous and the current buffer, and whether a clip value (+32767 or -32768) is among them.
#pragma once

#include <cstdint>
#include <span>

namespace kestrel {

struct PeakScan {
  std::int32_t maxLeft = -32768, minLeft = 32767;
  std::int32_t maxRight = -32768, minRight = 32767;
  bool clipLeft = false;
  bool clipRight = false;

  std::int32_t peakLeft() const { return maxLeft - minLeft; }  // peak to peak, 0 .. 65535
  std::int32_t peakRight() const { return maxRight - minRight; }
  bool clipped() const { return clipLeft || clipRight; }
};

// Both buffers hold the block's interleaved stereo frames (left, right), the same number each.
PeakScan scanPeaks(std::span<const std::int16_t> previous, std::span<const std::int16_t> current);

}  // namespace kestrel
