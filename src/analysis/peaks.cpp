// SPDX-License-Identifier: GPL-3.0-or-later
// Peak-to-peak level and clip detection over the two buffers a block analyses.
#include "analysis/peaks.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/contract.h"

namespace kestrel {

namespace {

// Running extremes in lanes that alternate left, right (an even count of lanes, so the lane of
// sample j has j's parity). Extremes do not depend on the order the samples are visited in, so
// eight samples at a time in SSE2 (which every x86-64 processor has) find the same ones.
constexpr std::size_t kLanes = 8;
using Lanes = std::array<std::int16_t, kLanes>;

void scanInto(std::span<const std::int16_t> samples, Lanes& max, Lanes& min) {
  const std::int16_t* const data = samples.data();
  std::size_t j = 0;
#if defined(__SSE2__)
  __m128i maxLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(max.data()));
  __m128i minLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(min.data()));
  for (; j + kLanes <= samples.size(); j += kLanes) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
    maxLanes = _mm_max_epi16(maxLanes, eight);
    minLanes = _mm_min_epi16(minLanes, eight);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(max.data()), maxLanes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(min.data()), minLanes);
#endif
  for (; j < samples.size(); ++j) {
    max[j % kLanes] = std::max(max[j % kLanes], data[j]);
    min[j % kLanes] = std::min(min[j % kLanes], data[j]);
  }
}

}  // namespace

PeakScan scanPeaks(std::span<const std::int16_t> previous, std::span<const std::int16_t> current) {
  KESTREL_EXPECTS(previous.size() == current.size() && current.size() % 2 == 0);
  Lanes max;
  Lanes min;
  max.fill(-32768);
  min.fill(32767);
  scanInto(previous, max, min);
  scanInto(current, max, min);
  PeakScan scan;
  for (std::size_t k = 0; k < kLanes; k += 2) {
    scan.maxLeft = std::max<std::int32_t>(scan.maxLeft, max[k]);
    scan.minLeft = std::min<std::int32_t>(scan.minLeft, min[k]);
    scan.maxRight = std::max<std::int32_t>(scan.maxRight, max[k + 1]);
    scan.minRight = std::min<std::int32_t>(scan.minRight, min[k + 1]);
  }
  scan.clipLeft = scan.maxLeft == 32767 || scan.minLeft == -32768;
  scan.clipRight = scan.maxRight == 32767 || scan.minRight == -32768;
  return scan;
}

}  // namespace kestrel
