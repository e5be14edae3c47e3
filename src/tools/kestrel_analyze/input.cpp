// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the file (or the silence) a tool analyses, and feeding it one buffer at a time.
#include "tools/kestrel_analyze/input.h"

#include <filesystem>
#include <string>

#include "analysis/fft_sizes.h"

namespace kestrel::analyze {

namespace {
// The sample rates a file may have: those --rate takes.
constexpr std::int32_t kMinFileRate = 1000;
constexpr std::int32_t kMaxFileRate = 768000;
}  // namespace

Result<AnalysisInput> openAnalysisInput(const Options& options) {
  if (!options.file) return analysisInputOf(options, nullptr, "");
  const bool measuring = options.measure || options.measureOnly;
  if (measuring) {
    // The measurement reads the file again, beside the display's reads: a pipe would give each
    // reader only part of the data. Checked before anything is read from it.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*options.file, error)) {
      return Error{1, "'" + *options.file +
                          "' is not a regular file; --measure reads FILE twice, so it cannot be "
                          "a pipe or a device"};
    }
  }
  auto opened = SndfileSource::open(*options.file);
  if (!opened) return opened.error();
  auto input = analysisInputOf(options, *opened, *options.file);
  if (input && measuring) {
    auto precise = SndfileDoubleReader::open(*options.file, kMaxFftSize);
    if (!precise) return precise.error();
    input->precise = std::move(*precise);
  }
  return input;
}

Result<AnalysisInput> analysisInputOf(const Options& options, std::shared_ptr<SndfileSource> file,
                                      const std::string& name) {
  AnalysisInput input;
  SourcePtr signal = sim::silence();
  input.rate = options.rate.value_or(0);
  input.blocks = options.blocks;
  if (file) {
    input.name = name;
    const AudioFileInfo info = file->info();
    if (!options.rate) {
      if (info.sampleRate < kMinFileRate || info.sampleRate > kMaxFileRate) {
        return Error{1, "'" + name + "' says its sample rate is " +
                            std::to_string(info.sampleRate) +
                            " Hz, outside 1000 to 768000; give --rate"};
      }
      input.rate = info.sampleRate;
    }
    input.file = file;
    signal = std::move(file);
  }
  // The input's name, as the window's device list shows it.
  const std::string shown = input.file ? std::filesystem::path(name).filename().string()
                                       : std::string("No input (self-test only)");
  input.device.inputs.push_back({shown, kAllWaveFormats, signal, {}});
  return input;
}

Delivery deliverNextBlock(sim::SimulatedDriver& driver, const AnalysisInput& input) {
  const std::int64_t before = input.file ? input.file->position() : 0;
  if (!driver.deliverBuffer()) return Delivery::Stopped;
  if (!input.file) return Delivery::Block;
  if (input.file->readError()) return Delivery::ReadFailed;
  // A buffer that got no frame of the file lies past its end: the last block was the one
  // before (a short read padded only that one).
  return input.file->position() > before ? Delivery::Block : Delivery::End;
}

std::string readFailure(const AnalysisInput& input, std::int64_t block) {
  return "cannot read '" + input.name + "' at block " + std::to_string(block) + ": " +
         input.file->readError().value_or("unknown error");
}

}  // namespace kestrel::analyze
