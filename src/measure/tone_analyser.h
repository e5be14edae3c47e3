// SPDX-License-Identifier: GPL-3.0-or-later
// The tone analyser: keeps the last M frames of the analysed channel in double precision,
// transforms them every hop, averages the powers and gives the tone's figures from the average.
// Shaped configure / reset / process / results; one thread uses it (the window's UI thread or
// the tool's), and process() neither allocates nor blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "measure/power_average.h"
#include "measure/tone_results.h"
#include "measure/tone_settings.h"

namespace kestrel::measure {

inline constexpr std::int32_t kMinRate = 1000;
inline constexpr std::int32_t kMaxRate = 768000;
// Transforms per history, as the tool reads files: often enough that every frame is weighted well
// in some window (the window is narrow), a transform per 1024-frame block at 44.1 and 48 kHz.
inline constexpr std::int32_t kHopsPerHistory = 16;

class ToneAnalyser {
 public:
  ToneAnalyser();
  ~ToneAnalyser();
  ToneAnalyser(const ToneAnalyser&) = delete;
  ToneAnalyser& operator=(const ToneAnalyser&) = delete;

  // Sizes the history, the window and the averages for the rate (kMinRate to kMaxRate) and plans
  // the transform: everything process() needs is taken here. Restarts history and averaging.
  // One transform every history / hopsPerHistory frames (a power of two from 2 to 16): 16 weighs
  // every frame well and reads a steady tone to its last digits; fewer cost less, for a live
  // display that is read four times a second.
  void configure(std::int32_t sampleRate, std::int32_t hopsPerHistory = kHopsPerHistory);
  // A new channel restarts the history and the averaging, a new averaging time the averaging;
  // the fundamental and the band apply from the next results().
  void setSettings(const ToneSettings& settings);
  const ToneSettings& settings() const { return settings_; }
  // Forgets the history and the averaged powers.
  void reset();

  // Interleaved stereo frames (an even number of samples): 16-bit (full scale 32768) as the
  // window records, or float and double (full scale 1) as the tool reads files, at full
  // precision. A sample that is not a finite number (a damaged float file) is taken as silence
  // and counted, so one bad sample cannot poison the averages.
  void process(std::span<const std::int16_t> frames);
  void process(std::span<const float> frames);
  void process(std::span<const double> frames);

  // The figures from the averaged powers; all absent until the first transform.
  ToneResults results();
  // The averaged power spectrum, bins 0 ... M/2 in units of a full-scale sine's power; empty
  // until the first transform.
  std::span<const double> averagedPowers();

  std::int32_t sampleRate() const { return sampleRate_; }
  std::int32_t fftSize() const { return fftSize_; }
  // Frames between transforms once the history is full.
  std::int32_t hopFrames() const { return hop_; }
  std::int64_t transformsAveraged() const { return average_.count(); }
  // Samples taken as silence because they were not finite numbers, since configure().
  std::int64_t nonFiniteSamples() const { return nonFinite_; }

 private:
  struct Transform;  // FFTW's plan and its arrays

  template <typename Sample>
  void push(std::span<const Sample> frames, double fullScale);
  void transform();

  ToneSettings settings_;
  std::int32_t sampleRate_ = 0;
  std::int32_t fftSize_ = 0;         // M
  std::int32_t hop_ = 0;             // frames between transforms
  std::vector<double> window_;       // scaled so a full-scale sine's lobe sums to 1
  std::vector<double> history_;      // the last M samples of the channel, a ring
  std::size_t write_ = 0;            // where the next sample goes: the oldest one
  std::int32_t untilTransform_ = 0;  // frames still to come before the next transform
  std::int64_t nonFinite_ = 0;       // samples taken as silence
  std::unique_ptr<Transform> fft_;
  std::vector<double> powers_;    // the latest transform's
  std::vector<double> averaged_;  // read out of average_ by results()
  PowerAverage average_;
};

}  // namespace kestrel::measure
