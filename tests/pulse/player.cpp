// SPDX-License-Identifier: GPL-3.0-or-later
// The test player: a libpulse-simple playback stream fed from a signal function.
#include "player.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <utility>

namespace kestrel::testing {

// Keeps only the low 16 bits of the frame number, read as signed: frame 65537 gives 1, frame 40000
// gives -25536.
std::int16_t counterLeft(std::uint64_t position) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(position));
}

// Writes interleaved left/right samples. The right sample is the left's bit pattern inverted, so a
// left of 0 pairs with a right of -1 and no frame is ever (0, 0).
void counterSignal(std::int16_t* out, int frames, std::uint64_t position) {
  for (int k = 0; k < frames; ++k) {
    const std::int16_t left = counterLeft(position + static_cast<std::uint64_t>(k));
    out[2 * k] = left;
    out[2 * k + 1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(~left));
  }
}

// thread_ is the last member, so everything run() reads is initialised before it starts. The loop
// waits until run() moves state_ away from 0.
Player::Player(std::string server, std::string sink, std::uint32_t rate, SignalFn signal,
               std::chrono::milliseconds buffered)
    : server_(std::move(server)),
      sink_(std::move(sink)),
      rate_(rate),
      signal_(std::move(signal)),
      buffered_(buffered),
      thread_([this] { run(); }) {
  // Opening is quick; the constructor returns once it has succeeded or failed (bounded by
  // libpulse's own connection timeout).
  while (state_.load() == 0) std::this_thread::yield();
}

Player::~Player() {
  stop();
}

bool Player::opened(std::string& why) const {
  std::lock_guard lock(mutex_);
  why = error_;
  return state_.load() == 1;
}

// stopping_ is checked only between chunks, so join() can wait for one blocking write to finish.
void Player::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

// Clearing watchedSeen_ lets a new frame be caught. It must be called before the chunk holding
// that frame is written, or the frame is never seen.
void Player::watch(std::uint64_t position) {
  std::lock_guard lock(mutex_);
  watched_ = position;
  watchedSeen_ = false;
}

bool Player::writeTimeOf(std::uint64_t position, std::chrono::steady_clock::time_point& when,
                         std::uint64_t& latencyUsec) const {
  std::lock_guard lock(mutex_);
  if (!watchedSeen_ || watched_ != position) return false;
  when = watchedAt_;
  latencyUsec = watchedLatency_;
  return true;
}

void Player::run() {
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, rate_, 2};
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // Bytes for `buffered` of audio at 4 bytes per frame: at 48000 Hz and 200 ms that is
  // 48000·4·200/1000 = 38400. The -1 fields leave the server's defaults.
  attr.tlength = static_cast<std::uint32_t>(rate_ * 4 * buffered_.count() / 1000);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(server_.c_str(), "kestrel-test", PA_STREAM_PLAYBACK,
                                    sink_.c_str(), "signal", &sampleFormat, nullptr, &attr, &error);
  if (stream == nullptr) {
    std::lock_guard lock(mutex_);
    error_ = pa_strerror(error);
    state_ = -1;
    return;
  }
  state_ = 1;
  constexpr int kChunk = 240;  // 5 ms at 48 kHz
  std::array<std::int16_t, 2 * kChunk> chunk{};
  std::uint64_t position = 0;
  while (!stopping_) {
    signal_(chunk.data(), kChunk, position);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the write, so the time is when the chunk is handed over. Only the first
      // match counts.
      if (watched_ >= position && watched_ < position + kChunk && !watchedSeen_) {
        watchedLatency_ = pa_simple_get_latency(stream, &error);
        watchedAt_ = std::chrono::steady_clock::now();
        watchedSeen_ = true;
      }
    }
    // Each chunk is 240 frames · 2 channels · 2 bytes = 960 bytes.
    if (pa_simple_write(stream, chunk.data(), sizeof(chunk), &error) < 0) break;  // server gone
    position += kChunk;
  }
  pa_simple_free(stream);
}

}  // namespace kestrel::testing
