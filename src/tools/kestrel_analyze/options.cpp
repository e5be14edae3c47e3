// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing and checking kestrel-analyze's options; every mistake gets its own one-line reason.
#include "tools/kestrel_analyze/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kestrel::analyze {

// The analysis options both tools take, described once. The help texts follow GNU's layout
// ("Usage:", "  or:", options indented two spaces) so that help2man makes the manual pages of
// them.
#define KESTREL_ANALYSIS_OPTIONS                                                          \
  "  --fft N           FFT length: 1024, 2048 or 4096 (default 2048)\n"                   \
  "  --window W        window function: hanning, kaiser-bessel or flat-top\n"             \
  "                    (default hanning)\n"                                               \
  "  --scale S         amplitude scale: x1, x2, x4, x8, x16, x32 (linear), sqrt, 100db\n" \
  "                    or 135db (logarithmic) (default x2)\n"                             \
  "  --weighting W     zero, or a for A-weighting (default zero)\n"                       \
  "  --channel C       analysed channel: left, right, sum ((L+R)/2) or diff ((L-R)/2)\n"  \
  "                    (default sum)\n"                                                   \
  "  --self-test       replace every block by the 1-2 kHz test sweep\n"                   \
  "  --blocks N        stop after N blocks (required without FILE)\n"

// Adjacent string literals, including the shared macro, join at compile time into one text;
// usageError prints it after the reason and main prints it for --help.
const char* const kUsage =
    "Usage: kestrel-analyze [OPTION]... FILE\n"
    "  or:  kestrel-analyze [OPTION]... --self-test --rate HZ --blocks N\n"
    "  or:  kestrel-analyze [OPTION]... --device ID|default\n"
    "  or:  kestrel-analyze [OPTION]... --picture DIR [PICTURE OPTION]... FILE\n"
    "  or:  kestrel-analyze --list-devices\n"
    "  or:  kestrel-analyze --capabilities\n"
    "\n"
    "Runs Kestrel's analyser over an audio file (any format libsndfile reads) and prints, for\n"
    "every block of FFT/2 frames, the peak-to-peak level and clip flag of each channel, the\n"
    "display level of every bin and the long-time average.\n"
    "\n"
    "Analysis:\n" KESTREL_ANALYSIS_OPTIONS
    "  --rate HZ         sample rate (default: the file's; required without FILE)\n"
    "  --format F        jsonl (one JSON object per line, default) or csv\n"
    "\n"
    "Measurements (of FILE at its full precision, or of the live input):\n"
    "  --measure         also measure the strongest tone: every block's line gets a\n"
    "                    \"measure\" object (frequency_hz, level_dbfs, thd_db, thd_percent,\n"
    "                    thdn_db, thdn_percent, sinad_db, snr_db, sfdr_dbc, enob and\n"
    "                    harmonics_dbc for H2 to H10) from the powers of the last second,\n"
    "                    null until the analyser has 0.35 s of input; after the last block\n"
    "                    one line {\"file\": FILE, \"summary\": {...}} from the powers\n"
    "                    averaged over the whole input. A figure is null where there is no\n"
    "                    tone or it does not apply. In CSV the figures are columns (h2_dbc to\n"
    "                    h10_dbc for the harmonics) and the summary the last row, whose block\n"
    "                    column is summary\n"
    "  --measure-only    print only the summary: one line per FILE (in CSV a header and one\n"
    "                    row, whose first column is the file)\n"
    "  --fundamental F   the fundamental: auto (default: the strongest component in the\n"
    "                    band) or a frequency in Hz, looked for within two bins of it\n"
    "  --band B          audio (20 Hz to 20 kHz, clipped to the Nyquist frequency; default)\n"
    "                    or full (0 Hz to the Nyquist frequency)\n"
    "\n"
    "Pictures:\n"
    "  --picture DIR     also draw every block as the window does, and after the last one\n"
    "                    write plot.png, amplitude-ruler.png, frequency-ruler.png,\n"
    "                    bar-left.png, bar-right.png and clip.txt into DIR\n"
    "  --visualisation V\n"
    "                    what the plot shows: spectrograph (default), average (with the\n"
    "                    long-time average), spectrogram-h, spectrogram-v or stereo-vector;\n"
    "                    the spectrograms use the normal frequency scale\n"
    "  --freq-scale F    frequency axis of the spectrographs: normal (default), x2, x3 or log\n"
    "  --plot-size WxH   plot size in pixels (default 948x387, the window's design size)\n"
    "\n"
    "Spectrum summary:\n"
    "  --spectrum-summary FILE\n"
    "                    after the run, write into FILE (CSV, levels in dBFS) the last\n"
    "                    block's spectrum, the average and the maximum of every bin over the\n"
    "                    whole input; FILE is replaced whole or left as it was\n"
    "\n"
    "Live input through the sound server:\n"
    "  --list-devices    print the server's input devices, one \"ID<TAB>NAME\" per line\n"
    "  --capabilities    print the audio device capabilities report (what every output,\n"
    "                    input and mixer of the server reports), as the window's Help menu\n"
    "                    shows it\n"
    "  --device D        capture live from input ID (or the server's default input) instead\n"
    "                    of reading FILE, until --blocks N or Ctrl-C (default rate 44100)\n"
    "\n"
    "  --help            print this text and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "Exit status: 0 when all went well, 1 when the input could not be read or the output\n"
    "not written (one line on stderr says why), 2 for a mistake on the command line.\n";

// Reuses the same analysis block as kUsage, so both tools describe those options identically.
const char* const kSnapshotUsage =
    "Usage: kestrel-snapshot [OPTION]... --out PNG FILE\n"
    "  or:  kestrel-snapshot [OPTION]... --self-test --rate HZ --blocks N --out PNG\n"
    "\n"
    "Starts Kestrel's window without a screen, plays FILE (any format libsndfile reads) or the\n"
    "self-test sweep through it block by block, choosing the settings with the window's own\n"
    "menus and buttons, and writes a PNG picture of the whole window.\n"
    "\n"
    "Analysis, as for kestrel-analyze:\n" KESTREL_ANALYSIS_OPTIONS
    "  --rate HZ         sample rate, one the window offers: 8000, 16000, 22050, 24000,\n"
    "                    32000, 44100 or 48000 (default: the file's; required without FILE)\n"
    "\n"
    "The window:\n"
    "  --visualisation V\n"
    "                    what the plot shows: spectrograph (default), average (with the\n"
    "                    long-time average), spectrogram-h or spectrogram-v\n"
    "  --freq-scale F    frequency axis of the spectrographs: normal (default), x2, x3 or log\n"
    "  --size WxH        the window's client area (default 1020x519, at least 832x338)\n"
    "  --surfaces DIR    also write what the window shows, 1:1, as kestrel-analyze --picture\n"
    "                    does\n"
    "  --peak-hold       show the Measure menu's peak hold over the spectrographs\n"
    "  --reference-a FILE\n"
    "                    load FILE (a spectrum CSV) as reference A and show it\n"
    "  --reference-b FILE\n"
    "                    the same for reference B\n"
    "  --out PNG         the PNG file of the window (required)\n"
    "\n"
    "  --help            print this text and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 when the input could not be read, the\n"
    "window refused a setting or the picture could not be written (one line on stderr says\n"
    "why), 2 for a mistake on the command line.\n";

#undef KESTREL_ANALYSIS_OPTIONS

// The program name follows the tool, then the build's KESTREL_VERSION and the licence notice; the
// text ends in a newline, so fputs prints whole lines.
std::string versionText(Tool tool) {
  std::string text = tool == Tool::Analyze ? "kestrel-analyze " : "kestrel-snapshot ";
  text += KESTREL_VERSION;
  text +=
      "\n"
      "Copyright (C) 2026 The Kestrel developers.\n"
      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

namespace {

template <typename T>
bool parseInteger(std::string_view text, T& value) {
  // The whole text must be consumed: "12a" fails because ptr stops before end, and an empty text
  // fails with invalid_argument.
  const char* end = text.data() + text.size();
  // from_chars refuses leading spaces and '+', but takes '-' for signed types, so callers check
  // the sign; a value too large for T, like "99999999999" for int32, gives result_out_of_range and
  // fails.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

template <typename T>
bool lookUp(std::string_view text, std::initializer_list<std::pair<std::string_view, T>> table,
            T& value) {
  // Exact, case-sensitive match; the first entry that matches wins. With no match, value is left
  // as it was, so the default stays.
  for (const auto& [name, v] : table) {
    if (text == name) {
      value = v;
      return true;
    }
  }
  return false;
}

// A plain decimal number ("997.5", "1e3"); no sign, no hex, no inf or nan.
bool parseNumber(std::string_view text, double& value) {
  // The first character must be a digit or a point, which rejects "-5", "+5", "inf" and "nan", all
  // of which from_chars would otherwise take.
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // "1e3" gives 1000; "1e400" overflows to result_out_of_range and fails, and isfinite refuses
  // anything not finite.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// "948x387": both parts whole numbers from 1 to the largest plot we draw.
bool parseSize(std::string_view text, std::int32_t& width, std::int32_t& height) {
  // Splits at the first 'x': "948x387" gives 948 and 387, "948x" fails on the empty height, and
  // "0x5" parses but fails the 1 minimum.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  constexpr std::int32_t kLargest = 8192;
  return parseInteger(text.substr(0, x), width) && parseInteger(text.substr(x + 1), height) &&
         width >= 1 && height >= 1 && width <= kLargest && height <= kLargest;
}

// The same bounds as the file rate check in analysisInputOf; kMaxRate / 2 (384000) also bounds
// --fundamental.
constexpr std::int32_t kMinRate = 1000;
constexpr std::int32_t kMaxRate = 768000;

}  // namespace

// The options each tool takes besides --help, --self-test and FILE.
bool takes(Tool tool, std::string_view name) {
  using Names = std::initializer_list<std::string_view>;
  // Flag options never reach this list; they are matched earlier. So under Tool::Snapshot,
  // "--measure" falls through to the generic branch, fails here and is reported as an unknown
  // option.
  const Names shared = {"--fft",  "--window", "--scale",         "--weighting", "--channel",
                        "--rate", "--blocks", "--visualisation", "--freq-scale"};
  const Names analyzeOnly = {"--format",      "--picture", "--plot-size",       "--device",
                             "--fundamental", "--band",    "--spectrum-summary"};
  const Names snapshotOnly = {"--size", "--surfaces", "--out", "--reference-a", "--reference-b"};
  const Names own = tool == Tool::Analyze ? analyzeOnly : snapshotOnly;
  return std::find(shared.begin(), shared.end(), name) != shared.end() ||
         std::find(own.begin(), own.end(), name) != own.end();
}

// One pass from left to right, where a repeated option overwrites the earlier one ("--fft 1024
// --fft 4096" leaves 12). Then the cross-option checks run in a fixed order, and the first one
// that fails is the only reason given.
ParseResult parseOptions(const std::vector<std::string>& args, Tool tool) {
  Options options;
  std::string pictureOnly;    // a picture option given, for the check that --picture is there
  std::string measureOption;  // a measurement option given, for the check that one is measured
  // Every error path returns options as nullopt, which main tests before reading anything else.
  auto fail = [](std::string why) { return ParseResult{std::nullopt, std::move(why)}; };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    bool hasInlineValue = false;
    // Only "--" options are split at '=': "--fft=1024" gives "--fft" and "1024". "--picture="
    // gives an inline value that is empty, which the emptiness checks below catch.
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInlineValue = true;
      }
    }
    // The value of an option that takes one: inline (--fft=1024) or the next argument.
    auto takeValue = [&](std::string_view& out) {
      if (hasInlineValue) {
        out = value;
        return true;
      }
      // With no argument left the option "needs a value". Otherwise the next argument is taken
      // even if it starts with "--": "--rate --blocks" makes "--blocks" the rate, and the number
      // check rejects it.
      if (i + 1 >= args.size()) return false;
      // Advancing i here keeps the consumed value from being read again as an option or as FILE.
      out = args[++i];
      return true;
    };
    // Refuses "--measure=1" and the like, where a flag was given an inline value.
    auto flagOnly = [&] { return !hasInlineValue; };

    // Asked for help or the version, the rest of the line is not looked at.
    if (arg == "--help" || arg == "-h") {
      // Arguments before --help were already checked, so "--bogus --help" still fails as an
      // unknown option.
      options.help = true;
      return {options, {}};
    }
    if (arg == "--version") {
      options.version = true;
      return {options, {}};
    }
    // These flags are gated by tool; under the other tool they fall through and takes() reports
    // them as unknown.
    if (arg == "--capabilities" && tool == Tool::Analyze) {
      if (!flagOnly()) return fail("--capabilities takes no value");
      options.capabilities = true;
      continue;
    }
    if (arg == "--list-devices" && tool == Tool::Analyze) {
      if (!flagOnly()) return fail("--list-devices takes no value");
      options.listDevices = true;
      continue;
    }
    if ((arg == "--measure" || arg == "--measure-only") && tool == Tool::Analyze) {
      if (!flagOnly()) return fail(std::string(arg) + " takes no value");
      (arg == "--measure" ? options.measure : options.measureOnly) = true;
      continue;
    }
    if (arg == "--peak-hold" && tool == Tool::Snapshot) {
      if (!flagOnly()) return fail("--peak-hold takes no value");
      options.peakHold = true;
      continue;
    }
    // Taken by both tools; whether it is required is decided after the loop.
    if (arg == "--self-test") {
      if (!flagOnly()) return fail("--self-test takes no value");
      options.settings.selfTest = true;
      continue;
    }
    if (arg == "--") {
      // At most one argument may follow "--", and it becomes FILE even if it starts with '-': "--
      // -a.wav" gives FILE "-a.wav". A FILE before "--" plus one after also fails.
      if (i + 2 < args.size()) return fail("only one FILE can be analysed");
      if (i + 1 < args.size()) {
        if (options.file) return fail("only one FILE can be analysed");
        options.file = args[i + 1];
      }
      break;
    }
    // A lone "-" is not an option and becomes FILE; any other dashed word, single-dash included,
    // must be one that takes() lists.
    if (arg.starts_with("-") && arg.size() > 1) {
      std::string_view v;
      const std::string name(arg);
      if (!takes(tool, name)) return fail("unknown option " + name);
      if (!takeValue(v)) return fail(name + " needs a value");
      const std::string shown(v);
      if (name == "--fft") {
        // Stored as the power of two: 1024 becomes 10, 4096 becomes 12.
        if (!lookUp<std::int32_t>(v, {{"1024", 10}, {"2048", 11}, {"4096", 12}},
                                  options.settings.fftBits))
          return fail("--fft must be 1024, 2048 or 4096, not '" + shown + "'");
      } else if (name == "--window") {
        if (!lookUp<WindowFunction>(v,
                                    {{"hanning", WindowFunction::Hanning},
                                     {"kaiser-bessel", WindowFunction::KaiserBessel},
                                     {"flat-top", WindowFunction::FlatTop}},
                                    options.settings.window))
          return fail("--window must be hanning, kaiser-bessel or flat-top, not '" + shown + "'");
      } else if (name == "--scale") {
        // Linear scales are stored as their factor; the root and logarithmic scales use named
        // constants.
        if (!lookUp<std::int32_t>(v,
                                  {{"x1", 1},
                                   {"x2", 2},
                                   {"x4", 4},
                                   {"x8", 8},
                                   {"x16", 16},
                                   {"x32", 32},
                                   {"sqrt", kAmpSqrt},
                                   {"100db", kAmp100dB},
                                   {"135db", kAmp135dB}},
                                  options.settings.ampScale))
          return fail("--scale must be x1, x2, x4, x8, x16, x32, sqrt, 100db or 135db, not '" +
                      shown + "'");
      } else if (name == "--weighting") {
        if (!lookUp<std::int32_t>(v, {{"zero", kWeightingNone}, {"a", kWeightingA}},
                                  options.settings.weighting))
          return fail("--weighting must be zero or a, not '" + shown + "'");
      } else if (name == "--channel") {
        if (!lookUp<ChannelMode>(v,
                                 {{"left", ChannelMode::Left},
                                  {"right", ChannelMode::Right},
                                  {"sum", ChannelMode::Sum},
                                  {"diff", ChannelMode::Diff}},
                                 options.settings.channelMode))
          return fail("--channel must be left, right, sum or diff, not '" + shown + "'");
      } else if (name == "--rate") {
        std::int32_t rate = 0;
        // "44100" passes, while "44100.0" fails on its trailing characters and "500" on the range.
        if (!parseInteger(v, rate) || rate < kMinRate || rate > kMaxRate)
          return fail("--rate must be a whole number of Hz from 1000 to 768000, not '" + shown +
                      "'");
        options.rate = rate;
      } else if (name == "--blocks") {
        std::int64_t blocks = 0;
        // Zero is allowed; the explicit sign check is needed because from_chars accepts '-'.
        if (!parseInteger(v, blocks) || blocks < 0)
          return fail("--blocks must be a whole number of 0 or more, not '" + shown + "'");
        options.blocks = blocks;
      } else if (name == "--format") {
        if (!lookUp<Format>(v, {{"jsonl", Format::Jsonl}, {"csv", Format::Csv}}, options.format))
          return fail("--format must be jsonl or csv, not '" + shown + "'");
      } else if (name == "--device") {
        std::int32_t id = -1;
        // "default" leaves id at -1, which runLive names "default". Either way options.device is
        // set, and that sends main into live capture.
        if (v != "default" && (!parseInteger(v, id) || id < 0))
          return fail("--device must be an ID from --list-devices or default, not '" + shown + "'");
        options.device = id;
      } else if (name == "--fundamental") {
        double hz = 0.0;
        // "auto" also clears a frequency given earlier; both forms count as a measurement option
        // for the check after the loop.
        if (v == "auto") {
          options.fundamentalHz.reset();
        } else if (parseNumber(v, hz) && hz > 0.0 && hz < kMaxRate / 2.0) {
          options.fundamentalHz = hz;
        } else {
          return fail(
              "--fundamental must be auto or a frequency in Hz above 0 and below 384000, "
              "not '" +
              shown + "'");
        }
        measureOption = name;
      } else if (name == "--band") {
        if (!lookUp<measure::Band>(
                v, {{"audio", measure::Band::Audio}, {"full", measure::Band::Full}}, options.band))
          return fail("--band must be audio or full, not '" + shown + "'");
        measureOption = name;
      } else if (name == "--picture") {
        // Catches both "--picture=" and an empty next argument.
        if (v.empty()) return fail("--picture needs a directory");
        options.pictureDir = shown;
      } else if (name == "--spectrum-summary") {
        if (v.empty()) return fail("--spectrum-summary needs a file name");
        options.spectrumSummary = shown;
      } else if (name == "--visualisation") {
        if (!lookUp<Visualisation>(v,
                                   {{"spectrograph", Visualisation::Spectrograph},
                                    {"average", Visualisation::SpectrographAverage},
                                    {"spectrogram-h", Visualisation::SpectrogramH},
                                    {"spectrogram-v", Visualisation::SpectrogramV},
                                    {"stereo-vector", Visualisation::StereoVector}},
                                   options.settings.visualisation))
          return fail(
              "--visualisation must be spectrograph, average, spectrogram-h, spectrogram-v or "
              "stereo-vector, not '" +
              shown + "'");
        // Keeps the last picture option's name for the "needs --picture DIR" message.
        pictureOnly = name;
      } else if (name == "--freq-scale") {
        if (!lookUp<std::int32_t>(v, {{"normal", 1}, {"x2", 2}, {"x3", 3}, {"log", kFreqLog}},
                                  options.settings.freqScale))
          return fail("--freq-scale must be normal, x2, x3 or log, not '" + shown + "'");
        pictureOnly = name;
      } else if (name == "--size") {
        // The lower bound comes from minimumClientSize(); the upper bound of 8192 is enforced by
        // parseSize.
        const ClientSize least = minimumClientSize();
        if (!parseSize(v, options.clientWidth, options.clientHeight) ||
            options.clientWidth < least.width || options.clientHeight < least.height)
          return fail("--size must be WIDTHxHEIGHT from " + std::to_string(least.width) + "x" +
                      std::to_string(least.height) + " to 8192x8192, not '" + shown + "'");
      } else if (name == "--surfaces") {
        if (v.empty()) return fail("--surfaces needs a directory");
        options.surfacesDir = shown;
      } else if (name == "--reference-a" || name == "--reference-b") {
        // Both reference options share this check; the conditional picks which field receives the
        // name.
        if (v.empty()) return fail(name + " needs a file name");
        (name == "--reference-a" ? options.referenceA : options.referenceB) = shown;
      } else if (name == "--out") {
        if (v.empty()) return fail("--out needs a file name");
        options.out = shown;
      } else if (name == "--plot-size") {
        // The width and height are written straight into options, but on failure the parse is
        // abandoned anyway.
        if (!parseSize(v, options.plotWidth, options.plotHeight))
          return fail("--plot-size must be WIDTHxHEIGHT from 1x1 to 8192x8192, not '" + shown +
                      "'");
        pictureOnly = name;
      }
      // Every option that reaches this branch has already been recognised by takes(), so none
      // falls through to FILE.
      continue;
    }
    // Any other bare argument is FILE; a second one is refused.
    if (options.file) return fail("only one FILE can be analysed");
    options.file = std::string(arg);
  }

  if (tool == Tool::Snapshot) {
    if (!options.out) return fail("--out FILE is required");
    // The window offers no stereo vector: its menu item is never enabled.
    if (options.settings.visualisation == Visualisation::StereoVector)
      return fail("the window does not offer the stereo-vector visualisation");
    // In the snapshot tool --visualisation and --freq-scale set the window, not pictures, so they
    // need no --picture.
    pictureOnly.clear();
  }
  if (!pictureOnly.empty() && !options.pictureDir) {
    return fail(pictureOnly + " needs --picture DIR");
  }
  const bool measuring = options.measure || options.measureOnly;
  // "--band full" without --measure fails here with "--band needs --measure or --measure-only".
  if (!measureOption.empty() && !measuring) {
    return fail(measureOption + " needs --measure or --measure-only");
  }
  if (options.measure && options.measureOnly) {
    return fail("--measure and --measure-only cannot be used together");
  }
  if (measuring && (options.capabilities || options.listDevices)) {
    return fail("--capabilities and --list-devices measure nothing");
  }
  // A self-test run has neither FILE nor --device: "--measure --self-test --rate 48000 --blocks
  // 10" fails here.
  if (measuring && !options.file && !options.device) {
    return fail("without FILE or --device there is nothing to measure");
  }
  if (options.capabilities) {
    // --capabilities stands alone, apart from analysis options, which it ignores.
    if (options.listDevices || options.device || options.file) {
      return fail("--capabilities cannot be combined with --list-devices, --device or FILE");
    }
    return {options, {}};
  }
  // --list-devices with --device or FILE is accepted; main tests listDevices before device, so the
  // listing wins.
  if (options.listDevices) return {options, {}};
  if (options.device) {
    if (options.file) return fail("--device and FILE cannot be used together");
    if (options.pictureDir) return fail("--picture works on FILE only, not with --device");
    if (options.spectrumSummary) {
      return fail("--spectrum-summary works on FILE only, not with --device");
    }
    return {options, {}};
  }
  if (!options.file) {
    // Silence alone has no rate and no end, so a run without FILE needs all three.
    if (!options.settings.selfTest || !options.blocks || !options.rate) {
      return fail("without FILE, --self-test, --blocks and --rate are required");
    }
  }
  return {options, {}};
}

// A copy of the parsed settings with the run's rate put in: the file's rate, --rate, or the live
// default.
Settings settingsAt(const Options& options, std::int32_t sampleRate) {
  Settings settings = options.settings;
  settings.sampleRate = sampleRate;
  return settings;
}

}  // namespace kestrel::analyze
