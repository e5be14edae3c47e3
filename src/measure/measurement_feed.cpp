// SPDX-License-Identifier: GPL-3.0-or-later
// The Measurements window's drive of the tone analyser: restarts, holds, and the frames it takes.
#include "measure/measurement_feed.h"

namespace kestrel::measure {

FeedSource feedSource(const Settings& settings) {
  return {settings.sampleRate, settings.channelMode, settings.fftBits, settings.window};
}

void MeasurementFeed::configureFor(const FeedSource& source) {
  // A new rate sizes everything afresh; otherwise the memory stays and only the contents go.
  if (source.sampleRate != analyser_.sampleRate()) {
    analyser_.configure(source.sampleRate, kWindowHopsPerHistory);
  }
  ToneSettings settings = analyser_.settings();
  settings.channel = source.channel;
  analyser_.setSettings(settings);
  analyser_.reset();
  source_ = source;
  framesFed_ = 0;
}

void MeasurementFeed::open(const FeedSource& source, bool capturing) {
  configureFor(source);
  state_ = capturing ? FeedState::Live : FeedState::Waiting;
}

void MeasurementFeed::close() {
  state_ = FeedState::Closed;
}

void MeasurementFeed::captureStarted(const FeedSource& source) {
  if (state_ == FeedState::Closed) return;
  configureFor(source);
  state_ = FeedState::Live;
}

void MeasurementFeed::captureStopped() {
  if (state_ == FeedState::Live) state_ = FeedState::Held;
}

void MeasurementFeed::restart() {
  if (state_ == FeedState::Closed) return;
  analyser_.reset();
  framesFed_ = 0;
  // Held figures belong to the capture that ended; after a restart there are none to hold.
  if (state_ == FeedState::Held) state_ = FeedState::Waiting;
}

void MeasurementFeed::follow(const FeedSource& source) {
  if (state_ == FeedState::Closed || source == source_) return;
  configureFor(source);
  if (state_ == FeedState::Held) state_ = FeedState::Waiting;
}

void MeasurementFeed::frames(const FeedSource& source, std::span<const std::int16_t> frames) {
  if (state_ != FeedState::Live) return;
  follow(source);
  analyser_.process(frames);
  framesFed_ += static_cast<std::int64_t>(frames.size() / 2);
}

void MeasurementFeed::setSettings(const ToneSettings& settings) {
  ToneSettings wanted = settings;
  wanted.channel = source_.channel;
  analyser_.setSettings(wanted);
}

ToneResults MeasurementFeed::results() {
  if (state_ == FeedState::Closed || state_ == FeedState::Waiting) return {};
  return analyser_.results();
}

}  // namespace kestrel::measure
