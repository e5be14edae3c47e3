// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the audio-file reader over a file in memory (libsndfile's virtual I/O), read to
// the end of its data in blocks as the tools read it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/drivers/file/sndfile_source.h"

namespace {
// A few seconds of audio at most: a tiny compressed input may claim a long stream.
constexpr std::int64_t kMaxFrames = 1 << 18;
constexpr std::int32_t kBlock = 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened =
      kestrel::SndfileSource::openMemory("input", std::vector<unsigned char>(data, data + size));
  if (!opened) return 0;
  kestrel::SndfileSource& source = **opened;
  std::vector<std::int16_t> block(2 * kBlock);
  while (!source.ended() && !source.readError() && source.position() < kMaxFrames) {
    const std::int64_t before = source.position();
    source.render(block.data(), kBlock, 48000);
    // A read either brings frames or ends the data or fails; it never stalls.
    if (source.position() == before && !source.ended() && !source.readError()) __builtin_trap();
  }
  return 0;
}
