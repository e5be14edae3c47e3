// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze --measure end to end on generated files whose truth is known as they are made:
// the figures of every block and of the whole input, JSON and CSV, the band and the fundamental,
// a 24-bit file measured below the 16-bit floor, a German locale, and the mistakes users make.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace kestrel {
namespace {

using testing::runTool;
using testing::shellQuoted;
using testing::testOutputDir;

const std::string kTool = KESTREL_ANALYZE_PATH;

// A folder of the running test's own: ctest runs the tests side by side, and the runner keeps
// what the tool printed in files of the folder.
std::filesystem::path dir() {
  return testOutputDir(std::string("kestrel-analyze-measure/") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A tone and its harmonics, amplitude relative to full scale 1: {harmonic number, dBc}.
struct Tone {
  double frequency;
  double dbfs;
  std::vector<std::pair<int, double>> harmonicsDbc;
};

// Frames of the sum of the tones, the same on both channels.
std::vector<double> signal(const std::vector<Tone>& tones, int rate, int frames) {
  std::vector<double> x(static_cast<std::size_t>(frames), 0.0);
  for (const Tone& tone : tones) {
    const double amplitude = std::pow(10.0, tone.dbfs / 20.0);
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / rate;
      double v = amplitude * std::sin(2 * M_PI * tone.frequency * t);
      for (const auto& [k, dbc] : tone.harmonicsDbc) {
        v += amplitude * std::pow(10.0, dbc / 20.0) *
             std::sin(2 * M_PI * k * tone.frequency * t + k);
      }
      x[static_cast<std::size_t>(i)] += v;
    }
  }
  return x;
}

// Writes x on both channels as 32-bit float (precise to far below what is measured here).
std::string writeFloat(const std::string& name, int rate, const std::vector<double>& x) {
  const auto path = dir() / name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<double> stereo(2 * x.size());
  for (std::size_t i = 0; i < x.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = x[i];
  sf_writef_double(file, stereo.data(), static_cast<sf_count_t>(x.size()));
  sf_close(file);
  return path.string();
}

// Writes x quantised to `bits` with TPDF dither of ±1 LSB on both channels, as a WAV file of
// that many bits; returns the power of what the quantisation and dither added, per sample.
double writeDithered(const std::filesystem::path& path, int rate, int bits,
                     const std::vector<double>& x) {
  const double lsb = std::ldexp(1.0, -(bits - 1));
  std::mt19937_64 random(bits);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  std::vector<int> stereo(2 * x.size());
  double errorPower = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double q = std::round(x[i] / lsb + uniform(random) + uniform(random));
    errorPower += (q * lsb - x[i]) * (q * lsb - x[i]);
    // libsndfile writes the top bits of a 32-bit sample.
    stereo[2 * i] = stereo[2 * i + 1] = static_cast<int>(q) * (1 << (32 - bits));
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_writef_int(file, stereo.data(), static_cast<sf_count_t>(x.size()));
  sf_close(file);
  return errorPower / static_cast<double>(x.size());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// The number after "key": in text; none for null (or a missing key, which fails the test).
std::optional<double> number(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\"" + key + "\":");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return std::nullopt;
  const char* begin = text.c_str() + at + key.size() + 3;
  if (std::string_view(begin).starts_with("null")) return std::nullopt;
  return std::strtod(begin, nullptr);
}

// H2 ... H10 of "harmonics_dbc":[...].
std::vector<std::optional<double>> harmonics(const std::string& text) {
  std::vector<std::optional<double>> values;
  std::size_t at = text.find("\"harmonics_dbc\":[");
  if (at == std::string::npos) return values;
  at += 17;
  const std::size_t end = text.find(']', at);
  while (at < end) {
    std::size_t comma = std::min(text.find(',', at), end);
    const std::string item = text.substr(at, comma - at);
    values.push_back(item == "null" ? std::nullopt : std::optional(std::stod(item)));
    at = comma + 1;
  }
  return values;
}

double db(double ratio) {
  return 10.0 * std::log10(ratio);
}

TEST(KestrelAnalyzeMeasure, ToneWithHarmonicsPerBlockAndSummary) {
  constexpr int kRate = 48000;
  const Tone tone{1000.0, -6.0, {{2, -60.0}, {3, -70.0}, {5, -80.0}}};
  const auto file = writeFloat("harmonics.wav", kRate, signal({tone}, kRate, 3 * kRate));
  const auto run = runTool(kTool, "--measure " + shellQuoted(file), dir());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  // 3 s in blocks of 1024 frames (the last one padded), then the summary.
  ASSERT_EQ(rows.size(), 141u + 1u);
  // The analyser transforms 16384 frames: the 16th block's frames fill its history.
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    SCOPED_TRACE(k);
    // null until then, then an object whose last field is the harmonics' array.
    EXPECT_TRUE(k < 15 ? rows[k].ends_with("],\"measure\":null}") : rows[k].ends_with("]}}"))
        << rows[k].substr(rows[k].size() - 60);
    if (k >= 15) {
      const auto frequency = number(rows[k], "frequency_hz");
      ASSERT_TRUE(frequency);
      EXPECT_NEAR(*frequency, 1000.0, 0.01);
    }
  }
  const std::string& summary = rows.back();
  const std::string head = "{\"file\":\"" + file + "\",\"summary\":{\"frequency_hz\":";
  EXPECT_EQ(summary.substr(0, head.size()), head);
  EXPECT_TRUE(summary.ends_with("]}}"));
  const double thdRatio = 1e-6 + 1e-7 + 1e-8;
  struct Expected {
    const char* key;
    double value, within;
  };
  for (const Expected& e :
       {Expected{"frequency_hz", 1000.0, 0.01}, Expected{"level_dbfs", -6.0, 0.02},
        Expected{"thd_db", db(thdRatio), 0.2},
        Expected{"thd_percent", 100.0 * std::sqrt(thdRatio), 0.0024},
        Expected{"sfdr_dbc", 60.0, 0.2}}) {
    SCOPED_TRACE(e.key);
    const auto value = number(summary, e.key);
    ASSERT_TRUE(value) << summary;
    EXPECT_NEAR(*value, e.value, e.within);
  }
  // The float file's noise lies far below the harmonics: THD+N and SINAD are the THD's.
  EXPECT_NEAR(*number(summary, "thdn_db"), db(thdRatio), 0.2);
  EXPECT_NEAR(*number(summary, "sinad_db"), -db(thdRatio), 0.2);
  EXPECT_NEAR(*number(summary, "enob"), (-db(thdRatio) - 1.76) / 6.02, 0.05);
  const auto h = harmonics(summary);
  ASSERT_EQ(h.size(), 9u);
  ASSERT_TRUE(h[0] && h[1] && h[3]) << summary;
  EXPECT_NEAR(*h[0], -60.0, 0.2);
  EXPECT_NEAR(*h[1], -70.0, 0.2);
  EXPECT_NEAR(*h[3], -80.0, 0.2);

  // --measure-only prints that summary alone.
  const auto only = runTool(kTool, "--measure-only " + shellQuoted(file), dir());
  ASSERT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(only.out, summary + "\n");

  // The blocks' own fields are what the tool prints without --measure, byte for byte.
  const auto plain = runTool(kTool, shellQuoted(file), dir());
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string stripped;
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    stripped += rows[k].substr(0, rows[k].rfind(",\"measure\":")) + "}\n";
  }
  EXPECT_EQ(stripped, plain.out);
}

TEST(KestrelAnalyzeMeasure, SilenceOrTooShortAnInputGivesNulls) {
  const auto file = writeFloat("silence.wav", 44100, std::vector<double>(44100, 0.0));
  const auto run = runTool(kTool, "--measure-only " + shellQuoted(file), dir());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + file +
                         "\",\"summary\":{\"frequency_hz\":null,\"level_dbfs\":null,\"thd_db\":"
                         "null,\"thd_percent\":null,\"thdn_db\":null,\"thdn_percent\":null,"
                         "\"sinad_db\":null,\"snr_db\":null,\"sfdr_dbc\":null,\"enob\":null,"
                         "\"harmonics_dbc\":[null,null,null,null,null,null,null,null,null]}}\n");

  // Shorter than the analyser's history (16384 frames at 44.1 kHz): no transform, no figures.
  const auto tone = writeFloat("short.wav", 44100, signal({{1000.0, -6.0, {}}}, 44100, 16383));
  const auto shortRun = runTool(kTool, "--measure-only " + shellQuoted(tone), dir());
  ASSERT_EQ(shortRun.status, 0) << shortRun.err;
  EXPECT_EQ(shortRun.out, "{\"file\":\"" + tone + "\",\"summary\":null}\n");
}

TEST(KestrelAnalyzeMeasure, BandDecidesWhichHarmonicsCount) {
  // At 48 kHz, H7 of 3 kHz lies at 21 kHz: above the audio band, inside the full one.
  constexpr int kRate = 48000;
  const auto file = writeFloat(
      "band.wav", kRate, signal({{3000.0, -6.0, {{2, -60.0}, {7, -70.0}}}}, kRate, 2 * kRate));
  struct Case {
    const char* band;
    bool h7;
    double thdDb;
  };
  for (const Case c : {Case{"", false, -60.0}, Case{"--band audio", false, -60.0},
                       Case{"--band full", true, db(1e-6 + 1e-7)}}) {
    SCOPED_TRACE(c.band);
    const auto run =
        runTool(kTool, std::string("--measure-only ") + c.band + " " + shellQuoted(file), dir());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto h = harmonics(run.out);
    ASSERT_EQ(h.size(), 9u) << run.out;
    ASSERT_TRUE(h[0]);
    EXPECT_NEAR(*h[0], -60.0, 0.2);
    EXPECT_EQ(h[5].has_value(), c.h7) << run.out;
    if (c.h7) {
      EXPECT_NEAR(*h[5], -70.0, 0.2);
    }
    EXPECT_NEAR(*number(run.out, "thd_db"), c.thdDb, 0.2);
  }
}

TEST(KestrelAnalyzeMeasure, FixedFundamentalPicksTheWeakerTone) {
  constexpr int kRate = 44100;
  const auto file = writeFloat("two.wav", kRate,
                               signal({{1000.0, -6.0, {}}, {3700.0, -8.0, {}}}, kRate, 2 * kRate));
  struct Case {
    const char* option;
    double frequency, level;
  };
  for (const Case c :
       {Case{"", 1000.0, -6.0}, Case{"--fundamental auto", 1000.0, -6.0},
        Case{"--fundamental 3700", 3700.0, -8.0}, Case{"--fundamental=3699.5", 3700.0, -8.0}}) {
    SCOPED_TRACE(c.option);
    const auto run =
        runTool(kTool, std::string("--measure-only ") + c.option + " " + shellQuoted(file), dir());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NEAR(number(run.out, "frequency_hz").value_or(0), c.frequency, 0.01) << run.out;
    // The other tone counts as noise, and a share of it is taken from every lobe: 0.03 dB
    // from the weaker one.
    EXPECT_NEAR(number(run.out, "level_dbfs").value_or(0), c.level, 0.05) << run.out;
  }
}

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = row.find(',', start);
    result.push_back(row.substr(start, comma - start));
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

TEST(KestrelAnalyzeMeasure, CsvHasTheFiguresAsColumnsAndTheSummaryLast) {
  constexpr int kRate = 48000;
  const auto file = writeFloat("csv.wav", kRate,
                               signal({{1000.0, -6.0, {{2, -60.0}}}}, kRate, kRate + kRate / 2));
  const auto run = runTool(kTool, "--measure --fft 1024 --format csv " + shellQuoted(file), dir());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  // A header, 141 blocks of 512 frames, the summary.
  ASSERT_EQ(rows.size(), 1u + 141u + 1u);
  const auto header = fields(rows[0]);
  const std::vector<std::string> figures = {
      "frequency_hz", "level_dbfs", "thd_db", "thd_percent", "thdn_db", "thdn_percent", "sinad_db",
      "snr_db",       "sfdr_dbc",   "enob",   "h2_dbc",      "h3_dbc",  "h4_dbc",       "h5_dbc",
      "h6_dbc",       "h7_dbc",     "h8_dbc", "h9_dbc",      "h10_dbc"};
  ASSERT_EQ(header.size(), 5u + 2u * 512u + figures.size());
  EXPECT_EQ(header[5 + 2 * 512 - 1], "average_511");
  EXPECT_EQ(std::vector<std::string>(header.end() - 19, header.end()), figures);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const auto row = fields(rows[k]);
    ASSERT_EQ(row.size(), header.size());
    // 16384 frames are 32 blocks of 512.
    EXPECT_EQ(row[header.size() - 19].empty(), k <= 31);
  }
  const auto summary = fields(rows.back());
  EXPECT_EQ(summary[0], "summary");
  EXPECT_TRUE(std::all_of(summary.begin() + 1, summary.end() - 19,
                          [](const std::string& f) { return f.empty(); }));
  // The same figures, written the same way, as the JSON summary.
  const auto json = runTool(kTool, "--measure-only " + shellQuoted(file), dir());
  ASSERT_EQ(json.status, 0) << json.err;
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(figures[i]);
    const std::size_t at = json.out.find("\"" + figures[i] + "\":") + figures[i].size() + 3;
    EXPECT_EQ(json.out.substr(at, json.out.find_first_of(",}", at) - at),
              summary[summary.size() - 19 + i]);
  }
  EXPECT_NEAR(std::stod(summary[summary.size() - 9]), -60.0, 0.2);  // h2_dbc

  // --measure-only in CSV: a header and one row that names the file.
  const auto only = runTool(kTool, "--measure-only --format csv " + shellQuoted(file), dir());
  ASSERT_EQ(only.status, 0) << only.err;
  const auto onlyRows = lines(only.out);
  ASSERT_EQ(onlyRows.size(), 2u);
  EXPECT_EQ(fields(onlyRows[0]).front(), "file");
  const std::string& last = rows.back();
  EXPECT_EQ(onlyRows[1], file + last.substr(last.size() - (last.size() - 7 - 4 - 2 * 512)));
}

TEST(KestrelAnalyzeMeasure, TwentyFourBitFileIsMeasuredBelowTheSixteenBitFloor) {
  // A tone at -1 dBFS quantised with TPDF dither: at 24 bits its SNR is near 140 dB, at 16 bits
  // near 92 dB. The band holds (20000 - 20) / 24000 of the white error's power.
  constexpr int kRate = 48000;
  const auto x = signal({{997.0, -1.0, {}}}, kRate, 2 * kRate);
  const double tonePower = std::pow(10.0, -1.0 / 10.0) / 2.0;
  const double inBand = (20000.0 - 20.0) / 24000.0;
  struct Case {
    int bits;
    bool aboveFloor;
  };
  for (const Case c : {Case{24, true}, Case{16, false}}) {
    SCOPED_TRACE(c.bits);
    const auto path = dir() / ("dither" + std::to_string(c.bits) + ".wav");
    const double noise = writeDithered(path, kRate, c.bits, x);
    const auto run = runTool(kTool, "--measure-only " + shellQuoted(path.string()), dir());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto snr = number(run.out, "snr_db");
    ASSERT_TRUE(snr) << run.out;
    EXPECT_EQ(*snr > 98.0, c.aboveFloor) << run.out;
    EXPECT_NEAR(*snr, db(tonePower / (noise * inBand)), 0.2) << run.out;
    EXPECT_NEAR(*number(run.out, "level_dbfs"), -1.0, 0.02);
  }
}

// A German locale (decimal comma): installed, or made with localedef into the test's directory.
std::string germanLocale() {
  const auto made = dir() / "locale";
  std::filesystem::create_directories(made);
  if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") == 0) {
    return "LC_ALL=de_DE.UTF-8";
  }
  const std::string command = "localedef -i de_DE -f UTF-8 " +
                              shellQuoted((made / "de_DE.UTF-8").string()) + " >/dev/null 2>&1";
  if (std::filesystem::exists(made / "de_DE.UTF-8") || std::system(command.c_str()) == 0) {
    return "LOCPATH=" + shellQuoted(made.string()) + " LC_ALL=de_DE.UTF-8";
  }
  return "LC_NUMERIC=de_DE.UTF-8";
}

TEST(KestrelAnalyzeMeasure, GermanLocaleStillWritesPoints) {
  const std::string locale = germanLocale();
  SCOPED_TRACE(locale);
  if (locale.starts_with("LC_ALL") || locale.starts_with("LOCPATH")) {
    // The environment really has a decimal comma.
    EXPECT_EQ(runTool("/usr/bin/env", locale + " locale decimal_point", dir()).out, ",\n");
  }
  const auto file =
      writeFloat("locale.wav", 44100, signal({{1000.0, -6.0, {{2, -60.0}}}}, 44100, 44100));
  const auto plain = runTool(kTool, "--measure-only --format csv " + shellQuoted(file), dir());
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto german = runTool(
      "/usr/bin/env",
      locale + " " + shellQuoted(kTool) + " --measure-only --format csv " + shellQuoted(file),
      dir());
  ASSERT_EQ(german.status, 0) << german.err;
  EXPECT_EQ(german.out, plain.out);
  EXPECT_NE(german.out.find(",1000.0000,"), std::string::npos) << german.out;
}

TEST(KestrelAnalyzeMeasure, MistakesGetOneLineAndTheRightStatus) {
  const auto file = writeFloat("mistakes.wav", 8000, signal({{1000.0, -6.0, {}}}, 8000, 8000));
  const std::string f = std::string(" ") + shellQuoted(file);
  testing::expectToolErrors(
      kTool,
      {
          {"--measure --band wide" + f, 2,
           "kestrel-analyze: --band must be audio or full, not 'wide'\n"},
          {"--measure --band", 2, "--band needs a value"},
          {"--measure --fundamental 1k" + f, 2,
           "kestrel-analyze: --fundamental must be auto or a frequency in Hz above 0 and below "
           "384000, not '1k'\n"},
          {"--measure --fundamental 0" + f, 2, "not '0'"},
          {"--measure --fundamental -1000" + f, 2, "not '-1000'"},
          {"--measure --fundamental nan" + f, 2, "not 'nan'"},
          {"--band full" + f, 2, "kestrel-analyze: --band needs --measure or --measure-only\n"},
          {"--fundamental 1000" + f, 2, "--fundamental needs --measure or --measure-only"},
          {"--measure --measure-only" + f, 2,
           "--measure and --measure-only cannot be used together"},
          {"--measure=yes" + f, 2, "--measure takes no value"},
          {"--measure --self-test --rate 8000 --blocks 4", 2,
           "without FILE or --device there is nothing to measure"},
          {"--measure --fundamental 4000" + f, 2,
           "kestrel-analyze: --fundamental 4000 Hz lies at or above the Nyquist frequency of '" +
               file + "' (4000 Hz)\n"},
          {"--measure /dev/null", 1, "is not a regular file"},
      },
      dir());
}

}  // namespace
}  // namespace kestrel
