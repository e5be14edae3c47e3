// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's figures. Each is absent when there is no tone, when it is not finite, or
// where it does not apply (a harmonic above the band, harmonic figures of a very low tone).
#pragma once

#include <array>
#include <optional>

namespace kestrel::measure {

inline constexpr int kFirstHarmonic = 2;
inline constexpr int kLastHarmonic = 10;
inline constexpr int kHarmonicCount = kLastHarmonic - kFirstHarmonic + 1;

struct ToneResults {
  std::optional<double> frequencyHz;
  std::optional<double> levelDbfs;
  std::optional<double> thdDb;
  std::optional<double> thdPercent;
  std::optional<double> thdnDb;
  std::optional<double> thdnPercent;
  std::optional<double> snrDb;
  std::optional<double> sinadDb;
  std::optional<double> sfdrDbc;
  std::optional<double> enob;
  std::array<std::optional<double>, kHarmonicCount> harmonicsDbc;  // H2 ... H10

  std::optional<double>& harmonicDbc(int k) { return harmonicsDbc[k - kFirstHarmonic]; }
  const std::optional<double>& harmonicDbc(int k) const { return harmonicsDbc[k - kFirstHarmonic]; }

  friend bool operator==(const ToneResults&, const ToneResults&) = default;
};

}  // namespace kestrel::measure
