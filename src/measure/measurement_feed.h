// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the tone analyser from a capture, for the Measurements window: which frames it takes,
// when its history and averaging restart, and when its figures are held after Stop.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/settings.h"
#include "measure/tone_analyser.h"

namespace kestrel::measure {

// What the capture is made of: a change of any of it restarts the history and the averaging
// (the figures would mix two inputs, or two ways of looking at one).
struct FeedSource {
  std::int32_t sampleRate = 0;
  ChannelMode channel = ChannelMode::Sum;
  std::int32_t fftBits = 0;
  WindowFunction window = WindowFunction::Hanning;

  friend bool operator==(const FeedSource&, const FeedSource&) = default;
};
FeedSource feedSource(const Settings& settings);

enum class FeedState {
  Closed,   // nothing is analysed: the window is not open
  Waiting,  // open, no capture since the last restart: no figures
  Live,     // a capture feeds the analyser
  Held,     // the capture stopped: the figures of its end stay
};

// Transforms per history in the window: one every quarter history (about twelve a second at
// 44.1 and 48 kHz), three for each reading of the figures. Fewer than the tool's sixteen keep the
// live window's cost low; a steady tone still reads within the same limits.
inline constexpr std::int32_t kWindowHopsPerHistory = 4;

// One thread (the window's) makes every call. Memory is taken by open() and by a change of rate;
// a block's frames() neither allocates nor blocks.
class MeasurementFeed {
 public:
  // The window opened: the analyser is configured for source and starts empty; live at once
  // when a capture runs.
  void open(const FeedSource& source, bool capturing);
  // The window closed: nothing more is analysed until it opens again.
  void close();
  bool isOpen() const { return state_ != FeedState::Closed; }
  FeedState state() const { return state_; }

  // Start restarts the history and the averaging; Stop holds the figures.
  void captureStarted(const FeedSource& source);
  void captureStopped();
  // "Reset": the history and the averaging restart; held figures are dropped.
  void restart();
  // Restarts when the source is not the one the analyser was fed from. Every block and every
  // reading calls it, so a change made between blocks never mixes into the averages.
  void follow(const FeedSource& source);

  // A block's new frames (interleaved stereo, 16-bit), each captured frame once; taken while
  // live only.
  void frames(const FeedSource& source, std::span<const std::int16_t> frames);

  // The fundamental, the band and the averaging chosen in the window; the channel follows the
  // source.
  void setSettings(const ToneSettings& settings);
  const ToneSettings& settings() const { return analyser_.settings(); }

  // The figures from the averaged powers; all absent while closed or waiting.
  ToneResults results();

  // Frames taken since the last restart.
  std::int64_t framesFed() const { return framesFed_; }
  const ToneAnalyser& analyser() const { return analyser_; }

 private:
  void configureFor(const FeedSource& source);

  ToneAnalyser analyser_;
  FeedSource source_;  // what the analyser is configured for and fed from
  FeedState state_ = FeedState::Closed;
  std::int64_t framesFed_ = 0;
};

}  // namespace kestrel::measure
