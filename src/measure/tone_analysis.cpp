// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of a tone from an averaged power spectrum. Everything here is a sum of powers over
// bins: the fundamental's and the harmonics' lobes, and the noise floor between them.
#include "measure/tone_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/contract.h"
#include "measure/blackman_harris.h"

namespace kestrel::measure {
namespace {

constexpr double kAudioLowHz = 20.0;
constexpr double kAudioHighHz = 20000.0;
constexpr double kToneOverFloor = 100.0;                   // 20 dB above the noise under the lobe
constexpr double kQuietestTone = 1e-12;                    // -120 dBFS
constexpr int kLowestHarmonicCentre = 2 * kLobeHalfWidth;  // lower, the harmonics' lobes overlap

struct Bins {
  std::int32_t first = 0;
  std::int32_t last = -1;  // inclusive; empty when last < first
  bool contains(std::int32_t k) const { return k >= first && k <= last; }
  std::int32_t size() const { return std::max(0, last - first + 1); }
};

// The bins of the main lobe around a centre given in bins, within the spectrum. Powers that
// overflowed (samples near the largest doubles) give no centre, and no lobe.
Bins lobeAround(double centre, std::int32_t lastBin) {
  if (!std::isfinite(centre)) return {};
  const double low = std::ceil(centre - kLobeHalfWidth);
  const double high = std::floor(centre + kLobeHalfWidth);
  return {static_cast<std::int32_t>(std::clamp(low, 0.0, static_cast<double>(lastBin) + 1.0)),
          static_cast<std::int32_t>(std::clamp(high, -1.0, static_cast<double>(lastBin)))};
}

class Spectrum {
 public:
  Spectrum(std::span<const double> powers, std::int32_t fftSize)
      : p_(powers), fftSize_(fftSize), lastBin_(fftSize / 2) {}

  std::int32_t lastBin() const { return lastBin_; }
  double operator[](std::int32_t k) const { return p_[static_cast<std::size_t>(k)]; }

  // A lobe's centre from the phase of its powers' first circular moment: for a steady tone the
  // moment over the whole spectrum is e^(2πi·centre/M) times a positive number, whatever the
  // window, so over the whole main lobe it is exact to the sidelobes' level.
  double centre(Bins lobe, double floor) const {
    double re = 0.0;
    double im = 0.0;
    const double step = 2.0 * std::numbers::pi / fftSize_;
    for (std::int32_t k = lobe.first; k <= lobe.last; ++k) {
      const double weight = (*this)[k] - floor;
      const double angle = step * (k - lobe.first);
      re += weight * std::cos(angle);
      im += weight * std::sin(angle);
    }
    return lobe.first + std::atan2(im, re) / step;
  }

  // A lobe's power: its sum less the noise floor under each of its bins, never negative.
  // Bins in `except` are left out (a spur's lobe reaching into the fundamental's).
  double lobePower(Bins lobe, double floor, Bins except = {}) const {
    double sum = 0.0;
    for (std::int32_t k = lobe.first; k <= lobe.last; ++k) {
      if (!except.contains(k)) sum += (*this)[k] - floor;
    }
    return std::max(0.0, sum);
  }

 private:
  std::span<const double> p_;
  double fftSize_;
  std::int32_t lastBin_;
};

std::optional<double> finite(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

double decibels(double ratio) {
  return 10.0 * std::log10(ratio);
}

}  // namespace

std::int32_t historyFrames(std::int32_t sampleRate) {
  const double target = 0.35 * sampleRate;
  std::int32_t frames = 1;
  while (frames * 2.0 <= target) frames *= 2;
  return target - frames <= 2.0 * frames - target ? frames : frames * 2;
}

BandBins bandBins(Band band, double sampleRate, std::int32_t fftSize) {
  const std::int32_t lastBin = fftSize / 2;
  BandBins b{0, lastBin, 0.0};
  if (band == Band::Audio) {
    const double binHz = sampleRate / fftSize;
    b.first = static_cast<std::int32_t>(std::ceil(kAudioLowHz / binHz));
    b.last = std::min<std::int32_t>(lastBin,
                                    static_cast<std::int32_t>(std::floor(kAudioHighHz / binHz)));
  }
  b.bins = b.last - b.first + 1.0;
  if (b.first == 0) b.bins -= 0.5;
  if (b.last == lastBin) b.bins -= 0.5;
  return b;
}

ToneResults analysePowers(std::span<const double> powers, double sampleRate, std::int32_t fftSize,
                          const ToneSettings& settings) {
  KESTREL_EXPECTS(fftSize >= 64 && powers.size() == static_cast<std::size_t>(fftSize / 2 + 1) &&
                  sampleRate > 0.0);
  ToneResults r;
  const Spectrum s(powers, fftSize);
  const double binHz = sampleRate / fftSize;
  const BandBins band = bandBins(settings.band, sampleRate, fftSize);
  if (band.last < band.first) return r;
  // The DC region: below the band, and the lobe around 0 Hz.
  const Bins dc{0, std::max(band.first - 1, kLobeHalfWidth)};

  // The fundamental's strongest bin: in the band above the DC region, or near the chosen
  // frequency.
  Bins search{dc.last + 1, band.last};
  if (settings.fundamentalHz) {
    const double wanted = std::round(*settings.fundamentalHz / binHz);
    if (!(wanted >= 0.0 && wanted <= s.lastBin())) return r;
    const auto centreBin = static_cast<std::int32_t>(wanted);
    search = {std::max(0, centreBin - 2), std::min(s.lastBin(), centreBin + 2)};
  }
  if (search.size() == 0) return r;
  std::int32_t peak = search.first;
  for (std::int32_t k = search.first; k <= search.last; ++k) {
    if (s[k] > s[peak]) peak = k;
  }

  // The centre, the lobes and the noise floor depend on each other: a first centre from the
  // lobe's powers alone, then the floor between the lobes, then the centre again above it.
  double centre = s.centre(lobeAround(peak, s.lastBin()), 0.0);
  Bins fundamental;
  std::array<Bins, kHarmonicCount> harmonics{};
  double floor = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    fundamental = lobeAround(centre, s.lastBin());
    for (int k = kFirstHarmonic; k <= kLastHarmonic; ++k) {
      const double at = k * centre;
      // A harmonic counts while its centre lies in the band and its whole lobe below the
      // Nyquist frequency.
      const bool inside = at <= band.last + 0.5 && at + kLobeHalfWidth <= s.lastBin();
      harmonics[k - kFirstHarmonic] = inside ? lobeAround(at, s.lastBin()) : Bins{};
    }
    double sum = 0.0;
    std::int32_t count = 0;
    for (std::int32_t k = band.first; k <= band.last; ++k) {
      if (dc.contains(k) || fundamental.contains(k)) continue;
      if (std::any_of(harmonics.begin(), harmonics.end(),
                      [k](const Bins& h) { return h.contains(k); })) {
        continue;
      }
      sum += s[k];
      ++count;
    }
    floor = count > 0 ? sum / count : 0.0;
    if (pass == 0) centre = s.centre(fundamental, floor);
  }

  const double f = s.lobePower(fundamental, floor);
  if (!(f >= kQuietestTone) || f < kToneOverFloor * floor * fundamental.size()) return r;
  r.frequencyHz = finite(centre * binHz);
  r.levelDbfs = finite(decibels(f));
  if (centre < kLowestHarmonicCentre) return r;

  double harmonicSum = 0.0;
  bool anyHarmonic = false;
  for (int k = kFirstHarmonic; k <= kLastHarmonic; ++k) {
    const Bins& lobe = harmonics[k - kFirstHarmonic];
    if (lobe.size() == 0) continue;
    const double h = s.lobePower(lobe, floor);
    harmonicSum += h;
    anyHarmonic = true;
    r.harmonicDbc(k) = finite(decibels(h / f));
  }
  const double noise = floor * band.bins;
  if (anyHarmonic) {
    r.thdDb = finite(decibels(harmonicSum / f));
    if (r.thdDb) r.thdPercent = 100.0 * std::sqrt(harmonicSum / f);
  }
  r.thdnDb = finite(decibels((harmonicSum + noise) / f));
  if (r.thdnDb) r.thdnPercent = 100.0 * std::sqrt((harmonicSum + noise) / f);
  r.sinadDb = finite(decibels(f / (harmonicSum + noise)));
  r.snrDb = finite(decibels(f / noise));
  if (r.sinadDb) r.enob = (*r.sinadDb - 1.76) / 6.02;

  // SFDR: the strongest local maximum in the band besides the fundamental; a harmonic's lobe
  // power is the harmonic's own, any other spur's is its lobe's around its own centre.
  std::int32_t spur = -1;
  for (std::int32_t k = std::max(band.first, dc.last + 1); k <= band.last; ++k) {
    if (fundamental.contains(k)) continue;
    const bool rises = k == 0 || s[k] > s[k - 1];
    const bool falls = k == s.lastBin() || s[k] >= s[k + 1];
    if (rises && falls && (spur < 0 || s[k] > s[spur])) spur = k;
  }
  if (spur >= 0) {
    double spurPower = -1.0;
    for (int k = kFirstHarmonic; k <= kLastHarmonic; ++k) {
      const Bins& lobe = harmonics[k - kFirstHarmonic];
      if (lobe.contains(spur)) spurPower = s.lobePower(lobe, floor);
    }
    if (spurPower < 0.0) {
      const double at = s.centre(lobeAround(spur, s.lastBin()), floor);
      spurPower = s.lobePower(lobeAround(at, s.lastBin()), floor, fundamental);
    }
    r.sfdrDbc = finite(decibels(f / spurPower));
  }
  return r;
}

}  // namespace kestrel::measure
