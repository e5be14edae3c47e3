// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze end to end on small generated recordings: where tones land, clipping, the
// two output formats, block counting and padding, every kind of error exit, and the capabilities
// report when no sound server is there.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace kestrel {
namespace {

using testing::runTool;
using testing::testOutputDir;

const std::string kTool = KESTREL_ANALYZE_PATH;

// Every file lands in the one shared testOutputDir("kestrel-analyze") folder, and the path that
// testing::writeWav returns is what the tests hand to the tool.
std::string writeWav(const std::string& name, int rate, int channels,
                     const std::vector<std::int16_t>& samples) {
  return testing::writeWav(testOutputDir("kestrel-analyze") / name, rate, channels, samples);
}

// Interleaved stereo with the same sample on left and right; the amplitude must stay within int16
// range, since the rounded value is cast straight to std::int16_t.
std::vector<std::int16_t> stereoSine(double frequency, double amplitude, int rate, int frames) {
  std::vector<std::int16_t> samples(2 * frames);
  for (int k = 0; k < frames; ++k) {
    const auto v = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * M_PI * frequency * k / rate)));
    samples[2 * k] = samples[2 * k + 1] = v;
  }
  return samples;
}

// An empty text gives no lines, and a final newline adds no empty entry. A last piece without a
// newline gets "<no newline>" appended, so a comparison shows that the newline is missing.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      result.push_back(text.substr(start) + "<no newline>");
      break;
    }
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// The integers of the JSON array after "key":[ in line.
std::vector<std::int64_t> jsonArray(const std::string& line, const std::string& key) {
  std::vector<std::int64_t> values;
  // If the key is absent, the result is empty, and a caller's size check then fails.
  std::size_t at = line.find("\"" + key + "\":[");
  if (at == std::string::npos) return values;
  // Skips the quote, the key, the quote, the colon and the bracket: key.size() + 4 characters, so
  // for "levels" at moves 10 places, onto the first digit.
  at += key.size() + 4;
  const std::size_t end = line.find(']', at);
  std::string body = line.substr(at, end - at);
  // Turns commas into spaces so stream extraction reads one integer after another, stopping at the
  // first thing that is not a number.
  std::replace(body.begin(), body.end(), ',', ' ');
  std::istringstream in(body);
  std::int64_t v;
  while (in >> v) values.push_back(v);
  return values;
}

// Returns the first index among equal maxima; an empty vector gives 0, because max_element then
// returns begin.
std::size_t argmax(const std::vector<std::int64_t>& v) {
  return static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

TEST(KestrelAnalyze, ToneLandsInItsBin) {
  struct Case {
    const char* fft;
    int bins, bin;
  };
  for (const Case c : {Case{"1024", 512, 40}, Case{"2048", 1024, 93}, Case{"4096", 2048, 300}}) {
    SCOPED_TRACE(c.fft);
    // 2 * bins is the FFT size, so the tone sits at a bin's centre: 40 * 44100 / 1024 is about
    // 1722.66 Hz for the 1024 case.
    const double frequency = c.bin * 44100.0 / (2 * c.bins);
    const auto file =
        writeWav("tone.wav", 44100, 2, stereoSine(frequency, 10000, 44100, 8 * c.bins));
    const auto run =
        runTool(kTool, std::string("--fft ") + c.fft + " '" + file + "'", testOutputDir("tone"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 8u);  // 8 blocks of FFT/2 frames
    // Row 0 is skipped, since block 0's earlier half is silence and its spectrum is not the plain
    // tone.
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const auto levels = jsonArray(rows[k], "levels");
      ASSERT_EQ(levels.size(), static_cast<std::size_t>(c.bins));
      EXPECT_EQ(argmax(levels), static_cast<std::size_t>(c.bin)) << rows[k].substr(0, 80);
    }
  }
}

TEST(KestrelAnalyze, JsonLinesHaveTheFieldsInOrderAndTheAverageWarmsUp) {
  // 10 * 1024 frames give ten rows at the default settings, each with 1024 average values.
  const auto file = writeWav("warm.wav", 48000, 2, stereoSine(3000, 16000, 48000, 10 * 1024));
  const auto run = runTool(kTool, "'" + file + "'", testOutputDir("jsonl"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  ASSERT_EQ(rows.size(), 10u);
  // The prefix pins the field order and the absence of spaces up to peak_left; the checks below
  // pin the rest of the line's shape.
  const std::string prefix = "{\"block\":0,\"clip_left\":false,\"clip_right\":false,\"peak_left\":";
  EXPECT_EQ(rows[0].substr(0, prefix.size()), prefix);
  EXPECT_NE(rows[0].find(",\"peak_right\":"), std::string::npos);
  EXPECT_LT(rows[0].find("\"levels\":["), rows[0].find("\"average\":["));
  EXPECT_EQ(rows[0].back(), '}');
  EXPECT_EQ(rows[0].find(' '), std::string::npos);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto average = jsonArray(rows[k], "average");
    ASSERT_EQ(average.size(), 1024u);
    const bool warm = k >= 5;  // the five blocks after Start stay out of the average
    EXPECT_EQ(*std::max_element(average.begin(), average.end()) > 0, warm) << k;
  }
}

TEST(KestrelAnalyze, FullScaleSquareClipsAndBlocksArePaddedAndCounted) {
  std::vector<std::int16_t> samples(2 * 2500);
  for (int k = 0; k < 2500; ++k) {
    // A full-scale square with a period of 100 frames, so every 1024-frame block holds both
    // extremes. The expected peak_left of 65535 equals 32767 minus -32768, and the silent right
    // channel gives 0.
    samples[2 * k] = (k / 50) % 2 ? std::int16_t{-32768} : std::int16_t{32767};
    samples[2 * k + 1] = 0;
  }
  const auto file = writeWav("square.wav", 44100, 2, samples);
  const auto run = runTool(kTool, "'" + file + "'", testOutputDir("square"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  ASSERT_EQ(rows.size(), 3u);  // 2500 frames: two whole blocks of 1024 and a padded third
  for (const auto& row : rows) {
    EXPECT_NE(
        row.find("\"clip_left\":true,\"clip_right\":false,\"peak_left\":65535,\"peak_right\":0"),
        std::string::npos)
        << row.substr(0, 100);
  }
  // --blocks 2 stops after two rows, although the file holds three blocks.
  const auto limited = runTool(kTool, "--blocks 2 '" + file + "'", testOutputDir("square2"));
  EXPECT_EQ(lines(limited.out).size(), 2u);
}

TEST(KestrelAnalyze, CsvHasAHeaderAndOneColumnPerBin) {
  // 1536 mono frames at 8000 Hz; with --fft 1024, blocks are 512 frames, so there are three data
  // rows under the header.
  const auto file = writeWav("csv.wav", 8000, 1, std::vector<std::int16_t>(3 * 512, 100));
  const auto run =
      runTool(kTool, "--format csv --fft 1024 --scale 100db '" + file + "'", testOutputDir("csv"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(0, 55), "block,clip_left,clip_right,peak_left,peak_right,level_0");
  EXPECT_NE(rows[0].find(",level_511,average_0,"), std::string::npos);
  // Five fixed columns give 4 commas, and 512 level plus 512 average columns add 1024 more.
  for (const auto& row : rows) EXPECT_EQ(std::count(row.begin(), row.end(), ','), 4 + 2 * 512);
  // A mono file feeds both channels; block 0's previous half is silence.
  EXPECT_EQ(rows[1].substr(0, 22), "0,false,false,100,100,");
}

// The output byte for byte, in both formats, for a small recording whose levels run from one to
// six digits: a clipping tone over noise, the left channel louder. The expected files were
// written by kestrel-analyze itself and read through once; any change to the output's text
// shows here first.
TEST(KestrelAnalyze, OutputIsByteForByteTheSame) {
  std::vector<std::int16_t> samples(2 * 4 * 512);
  // A linear congruential generator seeded with 1, so the noise is the same on every run and the
  // pinned files stay valid.
  std::uint32_t noise = 1;
  for (std::size_t k = 0; k < samples.size() / 2; ++k) {
    noise = noise * 1664525u + 1013904223u;
    // An amplitude of 40000 exceeds int16 range, so the clamp below clips the tone's peaks. At
    // 1000 Hz and 8000 Hz there are 8 samples per cycle.
    const double tone = 40000.0 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(k) / 8000.0);
    // The top 10 bits, 0 to 1023, minus 512, give jitter from -512 to 511.
    const int jitter = static_cast<int>(noise >> 22) - 512;
    samples[2 * k] = static_cast<std::int16_t>(std::clamp(tone + jitter, -32768.0, 32767.0));
    samples[2 * k + 1] = static_cast<std::int16_t>(jitter);
  }
  const auto file = writeWav("pinned.wav", 8000, 2, samples);
  const std::string expected = KESTREL_TOOLS_EXPECTED_DIR;
  struct Case {
    std::string args, expectedFile;
  };
  const Case cases[] = {
      {"--fft 1024 --scale x32", "pinned-x32.jsonl"},
      {"--fft 1024 --scale 135db --weighting a --format csv", "pinned-135db-a.csv"},
  };
  for (const Case& c : cases) {
    const auto run = runTool(kTool, c.args + " '" + file + "'", testOutputDir("pinned"));
    ASSERT_EQ(run.status, 0) << run.err;
    // EXPECT_TRUE on == keeps a failure message to the first 300 characters instead of printing
    // both whole outputs.
    EXPECT_TRUE(run.out == testing::readFile(expected + "/" + c.expectedFile))
        << c.args << " no longer prints " << c.expectedFile << "; it printed:\n"
        << run.out.substr(0, 300);
  }
}

TEST(KestrelAnalyze, SelfTestWithoutFileShowsTheSweep) {
  // No file: --self-test generates the input at --rate for the given number of blocks.
  const auto run = runTool(kTool, "--self-test --rate 44100 --blocks 12", testOutputDir("self"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = lines(run.out);
  ASSERT_EQ(rows.size(), 12u);
  // Around 1 kHz, bin 46 or 47 of 1024 at 21.5 Hz per bin; never clipping.
  const auto peak = argmax(jsonArray(rows[11], "levels"));
  EXPECT_GE(peak, 45u);
  EXPECT_LE(peak, 47u);
  for (const auto& row : rows)
    EXPECT_NE(row.find("\"clip_left\":false,\"clip_right\":false"), std::string::npos);
}

TEST(KestrelAnalyze, ErrorsExitWithTheRightStatusAndMessage) {
  const auto dir = testOutputDir("errors");
  const auto notAudio = (dir / "notes.txt").string();
  { std::ofstream(notAudio) << "not a sound file\n"; }
  // Each entry holds the arguments, the expected exit status and a piece of the expected message.
  // Command-line mistakes expect 2, and files that cannot be opened or read expect 1.
  testing::expectToolErrors(
      kTool,
      {
          {"--fft 512 x.wav", 2, "Usage:"},
          {"--window square x.wav", 2, "--window must be"},
          {"--bogus x.wav", 2, "unknown option --bogus"},
          {"--peak-hold x.wav", 2, "unknown option --peak-hold"},
          {"--self-test --blocks 3", 2, "required"},
          {"--rate 44100 --blocks 3", 2, "required"},
          {"a.wav b.wav", 2, "only one FILE"},
          {"--blocks -1 x.wav", 2, "--blocks must be"},
          {testing::shellQuoted((dir / "missing.wav").string()), 1, "missing.wav"},
          {testing::shellQuoted(notAudio), 1, "notes.txt"},
          {"--capabilities=yes", 2, "--capabilities takes no value"},
          {"--capabilities --device 0", 2, "cannot be combined"},
          {"--capabilities x.wav", 2, "cannot be combined"},
      },
      dir);
  // --help is not an error: it exits 0 and prints the usage to standard output.
  const auto help = runTool(kTool, "--help", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 22), "Usage: kestrel-analyze");
}

TEST(KestrelAnalyze, CapabilitiesWithoutAServerPrintsTheEmptyReportAndSaysSo) {
  const auto dir = testOutputDir("capabilities-no-server");
  // A socket nobody listens on any more: connecting is refused, as with a server that has died.
  const auto socketPath = dir / "dead.sock";
  // Removed first, since bind fails on a path that already exists from an earlier run.
  std::filesystem::remove(socketPath);
  // The socket is bound but never listened on, then closed; its file stays on disk, so a connect
  // to it is refused.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero that strcpy writes, hence strictly less.
  ASSERT_LT(socketPath.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);

  // Running through env sets PULSE_SERVER for the tool only, not for the test process.
  const auto run = runTool(
      "env", "PULSE_SERVER='unix:" + socketPath.string() + "' '" + kTool + "' --capabilities", dir);
  // An unreachable server still exits 0: the report is printed and the warning goes to standard
  // error.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "The following information reveals how Windows' audio API views the audio "
            "capabilities of your computer. Such information may be useful for debugging "
            "purposes.\n"
            "For a detailed explanation of what this stuff means, see the Windows Multimedia API "
            "documentation for functions waveInGetDevCaps(), mixerGetDevCaps(), "
            "mixerGetLineInfo() etc., or Google-search for them on MSDN.\n" +
                std::string(
                    "The sound server could not be reached (PulseAudio or PipeWire is not running, "
                    "or PULSE_SERVER names another), so no device is listed below.") +
                "\n\n*** waveOut devices ***\n\n*** waveIn devices ***\n\n*** 'Mixer' devices "
                "***\n");
  EXPECT_EQ(run.err,
            "kestrel-analyze: No sound server is reachable: start PulseAudio or PipeWire, or "
            "check PULSE_SERVER.\n");
}

}  // namespace
}  // namespace kestrel
