// SPDX-License-Identifier: GPL-3.0-or-later
// An audio file read at its full precision, as double-precision stereo (full scale 1), for a
// measurement that runs beside a SndfileSource playing the same file at 16 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace kestrel {

class SndfileDoubleReader {
 public:
  // The error's text names the file and gives libsndfile's reason. The scratch for the largest
  // read is allocated here: maxFrames frames of the file's own channels.
  static Result<std::unique_ptr<SndfileDoubleReader>> open(const std::string& path,
                                                           std::int32_t maxFrames);
  ~SndfileDoubleReader();
  SndfileDoubleReader(const SndfileDoubleReader&) = delete;
  SndfileDoubleReader& operator=(const SndfileDoubleReader&) = delete;

  // Reads up to stereo.size() / 2 frames (at most maxFrames) as interleaved left/right, with
  // the channels mapped as SndfileSource maps them (a mono file feeds both, of more channels the
  // first two are used); returns how many came. Integer data is scaled as libsndfile scales it
  // (a 16-bit sample's full scale 32768 reads 1.0), float data is read as it is.
  std::int32_t read(std::span<double> stereo);
  // A read failed (libsndfile's reason); nothing comes after it.
  const std::optional<std::string>& readError() const { return readError_; }

 private:
  struct Handle;
  explicit SndfileDoubleReader(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
  std::optional<std::string> readError_;
};

}  // namespace kestrel
