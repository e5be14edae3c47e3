// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze: the analyser's engine on the command line. Plays a file (or silence under
// the self-test) through a simulated input device, one buffer at a time, and prints what the
// analyser computes for every block.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/kestrel_analyze/analysis_run.h"
#include "tools/kestrel_analyze/block_writer.h"
#include "tools/kestrel_analyze/input.h"
#include "tools/kestrel_analyze/live.h"
#include "tools/kestrel_analyze/measurement.h"
#include "tools/kestrel_analyze/options.h"
#include "tools/kestrel_analyze/spectrum_summary.h"
#include "view/view.h"
#include "view/view_pictures.h"

namespace {

using namespace kestrel;

// A number as the user may have typed it: shortest form, a point whatever the locale.
std::string formatted(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

int usageError(const std::string& why) {
  std::fprintf(stderr, "kestrel-analyze: %s\n%s", why.c_str(), analyze::kUsage);
  return 2;
}

int run(const analyze::Options& options) {
  auto input = analyze::openAnalysisInput(options);
  if (!input) {
    std::fprintf(stderr, "kestrel-analyze: %s\n", input.error().text.c_str());
    return 1;
  }
  if (options.pictureDir) {
    // Find out now, not after the whole run, that the pictures cannot be written.
    std::error_code error;
    std::filesystem::create_directories(*options.pictureDir, error);
    if (error) {
      std::fprintf(stderr, "kestrel-analyze: cannot create '%s': %s\n", options.pictureDir->c_str(),
                   error.message().c_str());
      return 1;
    }
  }

  const bool measuring = options.measure || options.measureOnly;
  if (measuring && options.fundamentalHz && *options.fundamentalHz >= input->rate / 2.0) {
    std::fprintf(stderr,
                 "kestrel-analyze: --fundamental %s Hz lies at or above the Nyquist frequency "
                 "of '%s' (%g Hz)\n",
                 formatted(*options.fundamentalHz).c_str(), input->name.c_str(), input->rate / 2.0);
    return 2;
  }

  analyze::AnalysisRun analysis(options, *input);
  std::optional<analyze::SpectrumSummary> summary;
  if (options.spectrumSummary) analysis.addObserver(summary.emplace(analysis.analyser()));
  analyze::BlockWriter writer(stdout, options.format, analyze::Flushing::InChunks);
  std::optional<analyze::Measurement> measurement;
  if (measuring) {
    measurement.emplace(options, input->rate, options.measure);
    writer.setMeasurement(&*measurement, options.measure);
  }
  const std::string failure = analysis.run(writer, measurement ? &*measurement : nullptr);
  if (measurement && failure.empty() && writer.ok()) {
    writer.writeSummary("file", input->name,
                        analyze::settingsAt(options, input->rate).sizes().blockFrames);
  }
  // The blocks already written stay, each line whole; then the reason, if the input failed.
  if (!writer.flush() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kestrel-analyze: could not write the output\n");
    return 1;
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "kestrel-analyze: %s\n", failure.c_str());
    return 1;
  }
  if (View* picture = analysis.view()) {
    if (auto written = writeViewPictures(*picture, *options.pictureDir); !written) {
      std::fprintf(stderr, "kestrel-analyze: %s\n", written.error().text.c_str());
      return 1;
    }
  }
  if (summary) {
    if (auto written = analyze::writeSpectrumSummary(*summary, *options.spectrumSummary);
        !written) {
      std::fprintf(stderr, "kestrel-analyze: %s\n", written.error().text.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const kestrel::analyze::ParseResult parsed = kestrel::analyze::parseOptions(args);
  if (!parsed.options) return usageError(parsed.error);
  if (parsed.options->help) {
    std::fputs(kestrel::analyze::kUsage, stdout);
    return 0;
  }
  if (parsed.options->version) {
    std::fputs(kestrel::analyze::versionText(kestrel::analyze::Tool::Analyze).c_str(), stdout);
    return 0;
  }
  if (parsed.options->capabilities) return kestrel::analyze::printCapabilities();
  if (parsed.options->listDevices) return kestrel::analyze::listDevices();
  if (parsed.options->device) return kestrel::analyze::runLive(*parsed.options);
  return run(*parsed.options);
}
