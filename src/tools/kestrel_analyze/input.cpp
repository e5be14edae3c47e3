// Opening the file (or the silence) a tool analyses.
#include "tools/kestrel_analyze/input.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "capture/drivers/file/sndfile_source.h"

namespace kestrel::analyze {

Result<AnalysisInput> openAnalysisInput(const Options& options) {
  AnalysisInput input;
  sim::SourcePtr signal = sim::silence();
  input.rate = options.rate.value_or(0);
  input.blocks = options.blocks.value_or(0);
  const std::int32_t blockFrames = options.settings.blockFrames();

  if (options.file) {
    auto opened = SndfileSource::open(*options.file);
    if (!opened) return opened.error();
    const AudioFileInfo info = (*opened)->info();
    if (!options.rate) input.rate = info.sampleRate;
    if (input.rate <= 0) {
      return Error{1, "'" + *options.file + "' has no usable sample rate; give --rate"};
    }
    // Every block is a whole buffer; the last partial one is padded with silence.
    const std::int64_t fileBlocks = (info.frames + blockFrames - 1) / blockFrames;
    input.blocks = options.blocks ? std::min(*options.blocks, fileBlocks) : fileBlocks;
    signal = *opened;
  }
  // The input's name, as the window's device list shows it.
  const std::string name = options.file ? std::filesystem::path(*options.file).filename().string()
                                        : std::string("No input (self-test only)");
  input.device.inputs.push_back({name, kAllWaveFormats, signal, {}});
  return input;
}

}  // namespace kestrel::analyze
