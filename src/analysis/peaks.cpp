// Peak-to-peak level and clip detection over the two buffers a block analyses.
#include "analysis/peaks.h"

#include <algorithm>
#include <array>

#include "base/contract.h"

namespace kestrel {

namespace {

// Running extremes in lanes that alternate left, right (an even count of lanes, so the lane of
// sample j has j's parity): plain loops over a fixed number of lanes, which the compiler turns
// into vector min and max. Extremes do not depend on the order the samples are visited in.
constexpr std::size_t kLanes = 32;
struct LaneExtremes {
  std::array<std::int16_t, kLanes> max;
  std::array<std::int16_t, kLanes> min;
  LaneExtremes() {
    max.fill(-32768);
    min.fill(32767);
  }
  void scan(std::span<const std::int16_t> samples) {
    std::size_t j = 0;
    for (; j + kLanes <= samples.size(); j += kLanes) {
      for (std::size_t k = 0; k < kLanes; ++k) {
        max[k] = std::max(max[k], samples[j + k]);
        min[k] = std::min(min[k], samples[j + k]);
      }
    }
    for (; j < samples.size(); ++j) {
      max[j % kLanes] = std::max(max[j % kLanes], samples[j]);
      min[j % kLanes] = std::min(min[j % kLanes], samples[j]);
    }
  }
};

}  // namespace

PeakScan scanPeaks(std::span<const std::int16_t> previous, std::span<const std::int16_t> current) {
  KESTREL_EXPECTS(previous.size() == current.size() && current.size() % 2 == 0);
  LaneExtremes lanes;
  lanes.scan(previous);
  lanes.scan(current);
  PeakScan scan;
  for (std::size_t k = 0; k < kLanes; k += 2) {
    scan.maxLeft = std::max<std::int32_t>(scan.maxLeft, lanes.max[k]);
    scan.minLeft = std::min<std::int32_t>(scan.minLeft, lanes.min[k]);
    scan.maxRight = std::max<std::int32_t>(scan.maxRight, lanes.max[k + 1]);
    scan.minRight = std::min<std::int32_t>(scan.minRight, lanes.min[k + 1]);
  }
  scan.clipLeft = scan.maxLeft == 32767 || scan.minLeft == -32768;
  scan.clipRight = scan.maxRight == 32767 || scan.minRight == -32768;
  return scan;
}

}  // namespace kestrel
