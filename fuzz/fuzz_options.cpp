// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: kestrel-analyze's (and kestrel-snapshot's) option parser. The input is the
// command line, one argument per line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kestrel_analyze/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= text.size() && args.size() < 64) {
    const std::size_t end = text.find('\n', start);
    args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (const auto tool : {kestrel::analyze::Tool::Analyze, kestrel::analyze::Tool::Snapshot}) {
    const kestrel::analyze::ParseResult parsed = kestrel::analyze::parseOptions(args, tool);
    // Either options or one line saying what is wrong; never both, never neither.
    if (parsed.options.has_value() == !parsed.error.empty()) __builtin_trap();
    if (!parsed.options && parsed.error.find('\n') != std::string::npos) __builtin_trap();
    if (parsed.options) {
      const kestrel::Settings settings =
          kestrel::analyze::settingsAt(*parsed.options, parsed.options->rate.value_or(44100));
      if (!kestrel::isSupportedFftBits(settings.fftBits)) __builtin_trap();
    }
  }
  return 0;
}
