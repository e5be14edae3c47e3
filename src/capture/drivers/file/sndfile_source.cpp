// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an audio file through libsndfile as the signal of a simulated input. libsndfile converts
// integer and compressed data to 16 bits (with clipping on); this file maps channels, pads the
// end with silence, and converts float data itself (see fullScaleToInt16). The header's length
// is never trusted: reading goes on until libsndfile returns no frame, or fails.
#include "capture/drivers/file/sndfile_source.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/numeric.h"

namespace kestrel {

namespace {
// Samples read per libsndfile call; the scratch for them is allocated at open, so a file of many
// channels reads fewer frames a call rather than more memory.
constexpr std::int64_t kScratchSamples = 16384;

// libsndfile reads float data as 16-bit either unscaled (1.0 becomes 1) or scaled by the file's
// own peak (a quiet file comes out at full scale), so float files are read as float and
// converted here: 1.0 is 32767, as libsndfile scales integer data, and what lies beyond clips
// as libsndfile's clipping conversion does.
std::int16_t fullScaleToInt16(float value) {
  const float scaled = value * 32767.0f;  // in float, as libsndfile scales
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  // Round to nearest (ties to even, as lrintf); NaN becomes 0.
  return static_cast<std::int16_t>(truncToInt64(std::nearbyint(scaled)));
}

bool holdsFloatData(const SF_INFO& info) {
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// libsndfile's reason for a failed read, without the "Error : " some of its texts begin with.
std::string readErrorText(SNDFILE* file) {
  std::string text = sf_strerror(file);
  if (const std::string prefix = "Error : "; text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// A file in memory for libsndfile's virtual I/O: reads and seeks within the bytes, never past.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  sf_count_t at = 0;

  sf_count_t size() const { return static_cast<sf_count_t>(bytes.size()); }

  static sf_count_t length(void* self) { return static_cast<MemoryFile*>(self)->size(); }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    auto* file = static_cast<MemoryFile*>(self);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file->at;
    if (whence == SEEK_END) base = file->size();
    // Offsets come from the file's own headers: any value, so no sum that could overflow.
    if (offset < -base || offset > file->size() - base) return -1;
    file->at = base + offset;
    return file->at;
  }
  static sf_count_t read(void* to, sf_count_t count, void* self) {
    auto* file = static_cast<MemoryFile*>(self);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size() - file->at);
    if (n > 0) std::memcpy(to, file->bytes.data() + file->at, static_cast<std::size_t>(n));
    file->at += n;
    return n;
  }
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* self) { return static_cast<MemoryFile*>(self)->at; }
};
}  // namespace

struct SndfileSource::Handle {
  SNDFILE* file = nullptr;
  std::unique_ptr<MemoryFile> memory;  // the bytes behind a file opened from memory
  // kScratchSamples samples of the file's own channel count; only the one in use is allocated.
  std::vector<short> shortScratch;
  std::vector<float> floatScratch;
  std::int32_t scratchFrames = 0;

  // Reads up to `wanted` frames into the scratch; returns how many came.
  sf_count_t read(std::int32_t wanted) {
    const sf_count_t got = floatScratch.empty() ? sf_readf_short(file, shortScratch.data(), wanted)
                                                : sf_readf_float(file, floatScratch.data(), wanted);
    return std::max<sf_count_t>(got, 0);
  }

  std::int16_t sample(sf_count_t index) const {
    return floatScratch.empty() ? shortScratch[static_cast<std::size_t>(index)]
                                : fullScaleToInt16(floatScratch[static_cast<std::size_t>(index)]);
  }

  ~Handle() {
    if (file != nullptr) sf_close(file);
  }
};

Result<std::shared_ptr<SndfileSource>> SndfileSource::open(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  SF_INFO sfInfo{};
  handle->file = sf_open(path.c_str(), SFM_READ, &sfInfo);
  return adopt(std::move(handle), sfInfo, path);
}

Result<std::shared_ptr<SndfileSource>> SndfileSource::openMemory(const std::string& name,
                                                                 std::vector<unsigned char> bytes) {
  auto handle = std::make_unique<Handle>();
  handle->memory = std::make_unique<MemoryFile>();
  handle->memory->bytes = std::move(bytes);
  SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write,
                   &MemoryFile::tell};
  SF_INFO sfInfo{};
  handle->file = sf_open_virtual(&io, SFM_READ, &sfInfo, handle->memory.get());
  return adopt(std::move(handle), sfInfo, name);
}

Result<std::shared_ptr<SndfileSource>> SndfileSource::adopt(std::unique_ptr<Handle> handle,
                                                            const SF_INFO& sfInfo,
                                                            const std::string& name) {
  if (handle->file == nullptr) {
    // With no handle, libsndfile keeps the reason of the last failed open.
    return Error{sf_error(nullptr), "cannot read '" + name + "': " + sf_strerror(nullptr)};
  }
  if (sfInfo.channels < 1) {
    return Error{SF_ERR_UNRECOGNISED_FORMAT,
                 "cannot read '" + name + "': the file has no channels"};
  }
  sf_command(handle->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  handle->scratchFrames =
      static_cast<std::int32_t>(std::max<std::int64_t>(kScratchSamples / sfInfo.channels, 1));
  const auto scratchSize =
      static_cast<std::size_t>(handle->scratchFrames) * static_cast<std::size_t>(sfInfo.channels);
  if (holdsFloatData(sfInfo)) {
    handle->floatScratch.resize(scratchSize);
  } else {
    handle->shortScratch.resize(scratchSize);
  }
  AudioFileInfo info;
  // libsndfile says "unknown" with the largest count it has.
  if (sfInfo.frames >= 0 && sfInfo.frames != std::numeric_limits<sf_count_t>::max()) {
    info.frames = sfInfo.frames;
  }
  info.sampleRate = sfInfo.samplerate;
  info.channels = sfInfo.channels;
  return std::shared_ptr<SndfileSource>(new SndfileSource(std::move(handle), info));
}

SndfileSource::SndfileSource(std::unique_ptr<Handle> handle, AudioFileInfo info)
    : handle_(std::move(handle)), info_(info) {}

SndfileSource::~SndfileSource() = default;

void SndfileSource::render(std::int16_t* interleaved, std::int32_t frames, std::int32_t) {
  const sf_count_t channels = info_.channels;
  std::int32_t done = 0;
  while (done < frames && !ended_ && !readError_) {
    const std::int32_t wanted = std::min(frames - done, handle_->scratchFrames);
    const sf_count_t got = handle_->read(wanted);
    std::int16_t* out = interleaved + 2 * static_cast<std::int64_t>(done);
    for (sf_count_t i = 0; i < got; ++i) {
      const std::int16_t left = handle_->sample(i * channels);
      // A mono file feeds both channels; of more channels the first two are used.
      const std::int16_t right = channels >= 2 ? handle_->sample(i * channels + 1) : left;
      out[2 * i] = left;
      out[2 * i + 1] = right;
    }
    done += static_cast<std::int32_t>(got);
    position_ += got;
    if (got < wanted) {
      // A short read is the end of the data, or a failure; the next read tells the end apart
      // from a reader that merely returned less (it returns nothing).
      if (sf_error(handle_->file) != SF_ERR_NO_ERROR) {
        readError_ = readErrorText(handle_->file);
      } else if (got == 0) {
        ended_ = true;
      }
    }
  }
  std::fill(interleaved + 2 * static_cast<std::int64_t>(done),
            interleaved + 2 * static_cast<std::int64_t>(std::max(frames, 0)), std::int16_t{0});
}

}  // namespace kestrel
