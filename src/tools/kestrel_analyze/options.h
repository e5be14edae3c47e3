// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of kestrel-analyze.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/settings.h"
#include "capture/analyser.h"
#include "measure/tone_settings.h"
#include "view/layout.h"

namespace kestrel::analyze {

enum class Format { Jsonl, Csv };

// The two tools that read these options: kestrel-analyze, and kestrel-snapshot, which takes the
// same analysis options and draws the real window instead of printing.
enum class Tool { Analyze, Snapshot };

struct Options {
  // The analysis and display settings chosen; the sample rate is set from rate, or the file's.
  Settings settings;
  std::optional<std::int32_t> rate;
  std::optional<std::int64_t> blocks;
  Format format = Format::Jsonl;
  std::optional<std::string> file;
  bool help = false;
  bool version = false;

  // The capabilities report of the sound server's devices, instead of any analysis.
  bool capabilities = false;

  // Live input through the sound server instead of FILE.
  bool listDevices = false;
  std::optional<std::int32_t> device;  // an input id from --list-devices; -1: the default input

  // The tone analyser: every block's figures (--measure) and the whole input's, or only the
  // whole input's (--measure-only); the fundamental (none: Auto) and the band.
  bool measure = false;
  bool measureOnly = false;
  std::optional<double> fundamentalHz;
  measure::Band band = measure::Band::Audio;

  // Pictures: with a directory, every block is also drawn as the window draws it.
  std::optional<std::string> pictureDir;
  std::int32_t plotWidth = 948;  // the plot at the window's design size
  std::int32_t plotHeight = 387;

  // After the run, the current, averaged and held spectra as the spectrum CSV into this file.
  std::optional<std::string> spectrumSummary;

  // kestrel-snapshot: the window's picture, its client area, and optionally its surfaces.
  std::optional<std::string> out;
  std::optional<std::string> surfacesDir;
  std::int32_t clientWidth = kDesignClientWidth;
  std::int32_t clientHeight = kDesignClientHeight;
  // kestrel-snapshot: the Measure menu's traces drawn over the spectrographs.
  bool peakHold = false;
  std::optional<std::string> referenceA;  // spectrum CSV files, shown as references A and B
  std::optional<std::string> referenceB;
};

// Either options, or what is wrong with the command line (one line, no usage).
struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

ParseResult parseOptions(const std::vector<std::string>& args, Tool tool = Tool::Analyze);

extern const char* const kUsage;
extern const char* const kSnapshotUsage;

// What --version prints: the program's name and version, its copyright and its licence.
std::string versionText(Tool tool);

// The settings of the command line, at sampleRate.
Settings settingsAt(const Options& options, std::int32_t sampleRate);

}  // namespace kestrel::analyze
