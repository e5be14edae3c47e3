// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an audio file through libsndfile's double-precision reads, so a 24-bit or float file
// keeps every bit it has; the 16-bit path of SndfileSource is left as it is.
#include "capture/drivers/file/sndfile_double_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace kestrel {

struct SndfileDoubleReader::Handle {
  SNDFILE* file = nullptr;
  std::int32_t channels = 0;
  std::int32_t maxFrames = 0;
  std::vector<double> scratch;  // maxFrames frames of the file's own channels

  ~Handle() {
    if (file != nullptr) sf_close(file);
  }
};

Result<std::unique_ptr<SndfileDoubleReader>> SndfileDoubleReader::open(const std::string& path,
                                                                       std::int32_t maxFrames) {
  auto handle = std::make_unique<Handle>();
  SF_INFO info{};
  handle->file = sf_open(path.c_str(), SFM_READ, &info);
  if (handle->file == nullptr) {
    return Error{sf_error(nullptr), "cannot read '" + path + "': " + sf_strerror(nullptr)};
  }
  if (info.channels < 1) {
    return Error{SF_ERR_UNRECOGNISED_FORMAT,
                 "cannot read '" + path + "': the file has no channels"};
  }
  handle->channels = info.channels;
  handle->maxFrames = std::max(maxFrames, 1);
  handle->scratch.resize(static_cast<std::size_t>(handle->maxFrames) *
                         static_cast<std::size_t>(info.channels));
  return std::unique_ptr<SndfileDoubleReader>(new SndfileDoubleReader(std::move(handle)));
}

SndfileDoubleReader::SndfileDoubleReader(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle)) {}

SndfileDoubleReader::~SndfileDoubleReader() = default;

std::int32_t SndfileDoubleReader::read(std::span<double> stereo) {
  if (readError_) return 0;
  const auto wanted = static_cast<std::int32_t>(
      std::min<std::size_t>(stereo.size() / 2, static_cast<std::size_t>(handle_->maxFrames)));
  std::int32_t done = 0;
  const std::size_t channels = static_cast<std::size_t>(handle_->channels);
  // Some decoders return less than asked before the end: read until the frames are there or
  // nothing comes.
  while (done < wanted) {
    const sf_count_t got = std::max<sf_count_t>(
        sf_readf_double(handle_->file, handle_->scratch.data(), wanted - done), 0);
    for (sf_count_t i = 0; i < got; ++i) {
      const double* frame = handle_->scratch.data() + static_cast<std::size_t>(i) * channels;
      const std::size_t at = 2 * static_cast<std::size_t>(done + i);
      stereo[at] = frame[0];
      stereo[at + 1] = channels >= 2 ? frame[1] : frame[0];
    }
    done += static_cast<std::int32_t>(got);
    if (got == 0) {
      if (sf_error(handle_->file) != SF_ERR_NO_ERROR) {
        std::string text = sf_strerror(handle_->file);
        if (const std::string prefix = "Error : "; text.starts_with(prefix)) {
          text.erase(0, prefix.size());
        }
        readError_ = text;
      }
      break;
    }
  }
  return done;
}

}  // namespace kestrel
