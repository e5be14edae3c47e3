// SPDX-License-Identifier: GPL-3.0-or-later
// An audio file as the signal of a simulated input: any format libsndfile reads, converted to
// 16-bit stereo with clipping on (1.0 of float data is 32767). A mono file feeds both channels;
// of more channels the first two are used. The file is read to where its data really ends,
// whatever its header says; past that end, or after a failed read, it renders silence.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/sample_source.h"

struct SF_INFO;  // libsndfile's, kept out of this header
namespace kestrel {

struct AudioFileInfo {
  // The length the header gives; none when the file does not know it (a FLAC or WAV file
  // written to a pipe). A header may also overstate or understate it: the data decides.
  std::optional<std::int64_t> frames;
  std::int32_t sampleRate = 0;
  std::int32_t channels = 0;
};

class SndfileSource final : public SampleSource {
 public:
  // The error's text names the file and gives libsndfile's reason.
  static Result<std::shared_ptr<SndfileSource>> open(const std::string& path);
  // A file held in memory (libsndfile's virtual I/O); name is what the texts call it.
  static Result<std::shared_ptr<SndfileSource>> openMemory(const std::string& name,
                                                           std::vector<unsigned char> bytes);
  ~SndfileSource() override;

  const AudioFileInfo& info() const { return info_; }
  // Frames read from the file so far (silence past the end not counted).
  std::int64_t position() const { return position_; }
  // The reader said the data ended: no frame will come any more.
  bool ended() const { return ended_; }
  // A read failed before the data ended (libsndfile's reason, e.g. a decoder that lost sync
  // on damaged data, or an I/O error); no frame comes after it.
  const std::optional<std::string>& readError() const { return readError_; }

  // Reads until `frames` are filled, the data ends or a read fails; the rest is silence. The
  // sample rate argument is ignored: the file plays at whatever rate it is asked for.
  void render(std::int16_t* interleaved, std::int32_t frames, std::int32_t sampleRate) override;

 private:
  struct Handle;
  // The open file's handle (null: the open failed) and what libsndfile said of it.
  static Result<std::shared_ptr<SndfileSource>> adopt(std::unique_ptr<Handle> handle,
                                                      const SF_INFO& sfInfo,
                                                      const std::string& name);
  SndfileSource(std::unique_ptr<Handle> handle, AudioFileInfo info);
  std::unique_ptr<Handle> handle_;
  AudioFileInfo info_;
  std::int64_t position_ = 0;
  bool ended_ = false;
  std::optional<std::string> readError_;
};

}  // namespace kestrel
