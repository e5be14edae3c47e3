// SPDX-License-Identifier: GPL-3.0-or-later
// The input that kestrel-analyze and kestrel-snapshot play through a simulated device: FILE, or
// silence for the self-test to replace, with the sample rate and how many blocks to run. A file
// is read block by block until its data ends, whatever its header says.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "capture/drivers/file/sndfile_double_reader.h"
#include "capture/drivers/file/sndfile_source.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "tools/kestrel_analyze/options.h"

namespace kestrel::analyze {

struct AnalysisInput {
  sim::Config device;                   // one input device, stepped
  std::int32_t rate = 0;                // --rate, or the file's
  std::optional<std::int64_t> blocks;   // --blocks; none: as many as the file's data fills
  std::shared_ptr<SndfileSource> file;  // the file the device plays; null: silence
  std::string name;                     // FILE as given
  // With --measure, the same file read a second time at full precision, frame for frame beside
  // the 16-bit one the device plays.
  std::shared_ptr<SndfileDoubleReader> precise;
};

// The error is one line naming the file and what is wrong with it.
Result<AnalysisInput> openAnalysisInput(const Options& options);
// The same for a file already open (as the fuzzer opens one from memory); null: no FILE.
Result<AnalysisInput> analysisInputOf(const Options& options, std::shared_ptr<SndfileSource> file,
                                      const std::string& name);

// What the device's next buffer held.
enum class Delivery {
  Block,       // samples to analyse (of a file: at least one frame; the rest padded with silence)
  End,         // nothing: the file's data had ended; its notification must not be handled
  ReadFailed,  // a read of the file failed: the block is not whole; readFailure() says why
  Stopped,     // the device delivered nothing
};

// The device fills its next buffer from the input and posts its notification.
Delivery deliverNextBlock(sim::SimulatedDriver& driver, const AnalysisInput& input);

// One line for a failed read: the file, the block that could not be read, and why.
std::string readFailure(const AnalysisInput& input, std::int64_t block);

}  // namespace kestrel::analyze
