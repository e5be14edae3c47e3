// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser's history, transform and averaging. The transform is FFTW's real-input
// double-precision one, planned once per configure.
#include "measure/tone_analyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/contract.h"
#include "measure/blackman_harris.h"
#include "measure/tone_analysis.h"

namespace kestrel::measure {
namespace {

// FFTW's planner is not thread-safe: every plan is made and destroyed under this lock.
std::mutex& plannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct ToneAnalyser::Transform {
  explicit Transform(std::int32_t size)
      : input(fftw_alloc_real(static_cast<std::size_t>(size))),
        output(fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1))) {
    KESTREL_EXPECTS(input != nullptr && output != nullptr);
    std::lock_guard<std::mutex> guard(plannerLock());
    // Estimated, not measured: configure() stays quick, and the benchmark shows the plan is
    // fast enough.
    plan = fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
    KESTREL_EXPECTS(plan != nullptr);
  }
  ~Transform() {
    {
      std::lock_guard<std::mutex> guard(plannerLock());
      fftw_destroy_plan(plan);
    }
    fftw_free(output);
    fftw_free(input);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  double* input;
  fftw_complex* output;
  fftw_plan plan = nullptr;
};

ToneAnalyser::ToneAnalyser() = default;
ToneAnalyser::~ToneAnalyser() = default;

void ToneAnalyser::configure(std::int32_t sampleRate, std::int32_t hopsPerHistory) {
  KESTREL_EXPECTS(sampleRate >= kMinRate && sampleRate <= kMaxRate);
  KESTREL_EXPECTS(hopsPerHistory >= 2 && hopsPerHistory <= 16 &&
                  (hopsPerHistory & (hopsPerHistory - 1)) == 0);
  sampleRate_ = sampleRate;
  fftSize_ = historyFrames(sampleRate);
  hop_ = fftSize_ / hopsPerHistory;
  const auto size = static_cast<std::size_t>(fftSize_);
  const std::size_t bins = size / 2 + 1;

  window_.assign(size, 0.0);
  fillBlackmanHarris7(window_);
  double sumOfSquares = 0.0;
  for (double w : window_) sumOfSquares += w * w;
  // A sine of amplitude A puts (A/2)²·M·Σw² into its lobe (Parseval), so this scale makes a
  // full-scale sine's lobe sum to 1 wherever it lies between bins.
  const double scale = 2.0 / std::sqrt(static_cast<double>(fftSize_) * sumOfSquares);
  for (double& w : window_) w *= scale;

  history_.assign(size, 0.0);
  powers_.assign(bins, 0.0);
  averaged_.assign(bins, 0.0);
  fft_ = std::make_unique<Transform>(fftSize_);
  nonFinite_ = 0;
  average_.configure(bins, static_cast<double>(sampleRate_) / hop_);
  average_.setMode(settings_.averaging);
  reset();
}

void ToneAnalyser::setSettings(const ToneSettings& settings) {
  const bool channelChanged = settings.channel != settings_.channel;
  const bool averagingChanged = settings.averaging != settings_.averaging;
  settings_ = settings;
  if (averagingChanged) average_.setMode(settings_.averaging);
  if (channelChanged) reset();
}

void ToneAnalyser::reset() {
  std::fill(history_.begin(), history_.end(), 0.0);
  write_ = 0;
  untilTransform_ = fftSize_;
  average_.reset();
}

template <typename Sample>
void ToneAnalyser::push(std::span<const Sample> frames, double fullScale) {
  KESTREL_EXPECTS(fftSize_ > 0 && frames.size() % 2 == 0);
  const double unit = 1.0 / fullScale;
  // A two-channel sum or difference is halved, as the display's channel mix does.
  const double half = 0.5 / fullScale;
  std::size_t at = 0;
  const std::size_t total = frames.size() / 2;
  while (at < total) {
    const std::size_t n = std::min(total - at, static_cast<std::size_t>(untilTransform_));
    for (std::size_t i = at; i < at + n; ++i) {
      const double left = static_cast<double>(frames[2 * i]);
      const double right = static_cast<double>(frames[2 * i + 1]);
      double sample = 0.0;
      switch (settings_.channel) {
        case ChannelMode::Left:
          sample = left * unit;
          break;
        case ChannelMode::Right:
          sample = right * unit;
          break;
        case ChannelMode::Sum:
          sample = (left + right) * half;
          break;
        case ChannelMode::Diff:
          sample = (left - right) * half;
          break;
      }
      if (!std::isfinite(sample)) {
        sample = 0.0;
        ++nonFinite_;
      }
      history_[write_] = sample;
      if (++write_ == history_.size()) write_ = 0;
    }
    at += n;
    untilTransform_ -= static_cast<std::int32_t>(n);
    if (untilTransform_ == 0) {
      transform();
      untilTransform_ = hop_;
    }
  }
}

void ToneAnalyser::process(std::span<const std::int16_t> frames) {
  push(frames, 32768.0);
}
void ToneAnalyser::process(std::span<const float> frames) {
  push(frames, 1.0);
}
void ToneAnalyser::process(std::span<const double> frames) {
  push(frames, 1.0);
}

void ToneAnalyser::transform() {
  // The oldest sample is at write_: the ring is unrolled into the transform's input in order.
  const std::size_t tail = history_.size() - write_;
  double* input = fft_->input;
  for (std::size_t i = 0; i < tail; ++i) input[i] = history_[write_ + i] * window_[i];
  for (std::size_t i = 0; i < write_; ++i) input[tail + i] = history_[i] * window_[tail + i];
  fftw_execute(fft_->plan);
  const fftw_complex* out = fft_->output;
  for (std::size_t k = 0; k < powers_.size(); ++k) {
    powers_[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
  }
  average_.add(powers_);
}

std::span<const double> ToneAnalyser::averagedPowers() {
  if (average_.count() == 0) return {};
  average_.average(averaged_);
  return averaged_;
}

ToneResults ToneAnalyser::results() {
  const std::span<const double> powers = averagedPowers();
  if (powers.empty()) return {};
  return analysePowers(powers, sampleRate_, fftSize_, settings_);
}

}  // namespace kestrel::measure
