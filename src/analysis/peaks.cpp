// Peak-to-peak level and clip detection over the two buffers a block analyses.
#include "analysis/peaks.h"

#include "base/contract.h"

namespace kestrel {

namespace {
void scanChannel(std::span<const std::int16_t> previous, std::span<const std::int16_t> current,
                 std::size_t channel, std::int32_t& max, std::int32_t& min) {
  for (std::size_t j = channel; j < current.size(); j += 2) {
    // The previous buffer's sample first, then the current buffer's.
    const std::int32_t p = previous[j];
    const std::int32_t c = current[j];
    if (p > max) max = p;
    if (p < min) min = p;
    if (c > max) max = c;
    if (c < min) min = c;
  }
}
}  // namespace

PeakScan scanPeaks(std::span<const std::int16_t> previous, std::span<const std::int16_t> current) {
  KESTREL_EXPECTS(previous.size() == current.size() && current.size() % 2 == 0);
  PeakScan scan;
  scanChannel(previous, current, 0, scan.maxLeft, scan.minLeft);
  scanChannel(previous, current, 1, scan.maxRight, scan.minRight);
  scan.clipLeft = scan.maxLeft == 32767 || scan.minLeft == -32768;
  scan.clipRight = scan.maxRight == 32767 || scan.minRight == -32768;
  return scan;
}

}  // namespace kestrel
