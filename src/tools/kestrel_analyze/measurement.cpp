// SPDX-License-Identifier: GPL-3.0-or-later
// Feeding the tone analysers of kestrel-analyze and reading their figures.
#include "tools/kestrel_analyze/measurement.h"

#include <algorithm>

#include "capture/drivers/file/sndfile_double_reader.h"

namespace kestrel::analyze {

namespace {
// Frames per read of the file: a block at the largest FFT is 2048 frames.
constexpr std::int32_t kReadFrames = 4096;

// Copies the channel, the fundamental (empty means auto) and the band from the options, so the two
// analysers differ only in how long they average.
measure::ToneSettings toneSettings(const Options& options, measure::Averaging averaging) {
  measure::ToneSettings settings;
  settings.channel = options.settings.channelMode;
  settings.fundamentalHz = options.fundamentalHz;
  settings.band = options.band;
  settings.averaging = averaging;
  return settings;
}
}  // namespace

Measurement::Measurement(const Options& options, std::int32_t sampleRate, bool perBlock)
    : scratch_(2 * static_cast<std::size_t>(kReadFrames)) {
  summary_.configure(sampleRate);
  summary_.setSettings(toneSettings(options, measure::Averaging::UntilReset));
  // The summary analyser always runs; the per-block one exists only with --measure, and every
  // later use checks for it.
  if (perBlock) {
    perBlock_.emplace();
    perBlock_->configure(sampleRate);
    perBlock_->setSettings(toneSettings(options, measure::Averaging::OneSecond));
  }
}

void Measurement::process(std::span<const double> frames) {
  summary_.process(frames);
  if (perBlock_) perBlock_->process(frames);
}

void Measurement::process(std::span<const std::int16_t> frames) {
  summary_.process(frames);
  if (perBlock_) perBlock_->process(frames);
}

// Reads in chunks of at most 4096 frames: 10000 frames go as 4096, 4096 and 1808. A short chunk is
// still processed before returning false, so frames that did arrive reach both analysers.
bool Measurement::processFrom(SndfileDoubleReader& reader, std::int64_t frames) {
  while (frames > 0) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(frames, kReadFrames));
    // The reader fills interleaved doubles and returns whole frames, hence 2 × got values
    // processed.
    const std::int32_t got = reader.read(std::span(scratch_).first(2 * wanted));
    process(std::span<const double>(scratch_).first(2 * static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) < wanted) return false;
    frames -= got;
  }
  return true;
}

std::optional<measure::ToneResults> Measurement::blockResults() {
  // Empty until at least one transform has been averaged, or always without --measure.
  if (!perBlock_ || perBlock_->transformsAveraged() == 0) return std::nullopt;
  return perBlock_->results();
}

std::optional<measure::ToneResults> Measurement::summary() {
  if (summary_.transformsAveraged() == 0) return std::nullopt;
  return summary_.results();
}

}  // namespace kestrel::analyze
