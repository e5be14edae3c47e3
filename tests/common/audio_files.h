// SPDX-License-Identifier: GPL-3.0-or-later
// Small audio files for tests, written with libsndfile, and the damage real files come with:
// a FLAC stream whose length is unknown (as an encoder writing to a pipe leaves it), a header that
// overstates the length, data cut short or overwritten in the middle.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// frames x channels of a sine sweep that differs from frame to frame and channel to channel.
inline std::vector<std::int16_t> sweep(std::int64_t frames, int channels,
                                       double amplitude = 12000) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels));
  for (std::int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double phase = 0.0005 * static_cast<double>(i) * static_cast<double>(i % 997 + 40);
      samples[static_cast<std::size_t>(i * channels + c)] =
          static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase + c)));
    }
  }
  return samples;
}

// Writes a file of the given libsndfile format (e.g. SF_FORMAT_FLAC | SF_FORMAT_PCM_16) from
// interleaved 16-bit samples; libsndfile converts them to the format's own samples.
inline void writeAudio(const std::filesystem::path& path, int format, int channels, int rate,
                       const std::vector<std::int16_t>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  sf_writef_short(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size()) / channels);
  sf_close(file);
}

// Where each FLAC frame starts (its sync code), after the metadata.
inline std::vector<std::size_t> flacFrameOffsets(const Bytes& flac) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 42; i + 1 < flac.size(); ++i) {
    if (flac[i] == 0xFF && (flac[i + 1] & 0xFE) == 0xF8) offsets.push_back(i);
  }
  return offsets;
}

// Sets the total sample count in a FLAC file's STREAMINFO (its first metadata block, 36 bits at
// byte 21). 0 means "unknown", and then the MD5 is zero too, as an encoder writing to a pipe
// leaves them both.
inline void setFlacTotalSamples(Bytes& flac, std::uint64_t total) {
  if (flac.size() < 42 || flac[0] != 'f' || flac[1] != 'L' || (flac[4] & 0x7F) != 0) {
    throw std::runtime_error("not a FLAC file with STREAMINFO first");
  }
  flac[21] = static_cast<unsigned char>((flac[21] & 0xF0) | ((total >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) flac[22 + i] = static_cast<unsigned char>(total >> (24 - 8 * i));
  if (total == 0) std::fill(flac.begin() + 26, flac.begin() + 42, 0);
}

}  // namespace kestrel::testing
