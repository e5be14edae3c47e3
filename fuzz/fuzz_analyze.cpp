// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: kestrel-analyze's whole path from a file to JSON lines, on a small budget: the
// file read from memory, the analyser on its simulated device, every block written (to
// /dev/null) and drawn as the window draws it. The first two bytes choose the settings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capture/drivers/file/sndfile_source.h"
#include "tools/kestrel_analyze/analysis_run.h"
#include "tools/kestrel_analyze/block_writer.h"
#include "tools/kestrel_analyze/input.h"
#include "tools/kestrel_analyze/options.h"

namespace {

using namespace kestrel;

constexpr std::int64_t kBlocks = 6;

analyze::Options optionsFrom(std::uint8_t a, std::uint8_t b) {
  analyze::Options options;
  Settings& s = options.settings;
  s.fftBits = 10 + a % 3;
  s.window = static_cast<WindowFunction>((a / 3) % 3);
  s.channelMode = static_cast<ChannelMode>(1 + (a / 9) % 4);
  s.selfTest = (a / 36) % 2 == 1;
  s.weighting = (a / 72) % 2 == 1 ? kWeightingA : kWeightingNone;
  constexpr std::int32_t scales[] = {1, 2, 4, 8, 16, 32, kAmpSqrt, kAmp100dB, kAmp135dB};
  s.ampScale = scales[b % 9];
  s.visualisation = static_cast<Visualisation>((b / 9) % 5);
  constexpr std::int32_t freqScales[] = {1, 2, 3, kFreqLog};
  s.freqScale = freqScales[(b / 45) % 4];
  options.format = (b / 180) % 2 == 1 ? analyze::Format::Csv : analyze::Format::Jsonl;
  options.blocks = kBlocks;
  options.pictureDir = "unused";  // draw every block; nothing is written
  options.plotWidth = 320;
  options.plotHeight = 120;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const analyze::Options options = optionsFrom(data[0], data[1]);
  auto opened =
      SndfileSource::openMemory("input", std::vector<unsigned char>(data + 2, data + size));
  if (!opened) return 0;
  auto input = analyze::analysisInputOf(options, *opened, "input");
  if (!input) return 0;
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  analyze::AnalysisRun run(options, *input);
  analyze::BlockWriter writer(sink, options.format);
  run.run(writer);
  if (writer.blocksWritten() > kBlocks) __builtin_trap();
  return 0;
}
