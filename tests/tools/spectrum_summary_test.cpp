// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-analyze --spectrum-summary on generated tones: a full-scale sine at a bin's centre
// reads 0 dBFS, the average and the hold cover the whole input, the standard output is the
// same byte for byte, and a file that cannot be written is said so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "export/spectrum_csv.h"
#include "tool_runner.h"

namespace kestrel {
namespace {

using testing::runTool;
using testing::shellQuoted;
using testing::testOutputDir;

const std::string kTool = KESTREL_ANALYZE_PATH;
constexpr int kRate = 48000;

// A folder of the running test's own: ctest runs the tests side by side.
std::filesystem::path ownDir() {
  return testOutputDir(std::string("spectrum-summary/") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A stereo full-scale sine on both channels: bin firstBin for firstFrames, then bin secondBin.
std::string toneFile(const std::string& name, std::int32_t fftSize, std::int32_t firstBin,
                     std::int64_t firstFrames, std::int32_t secondBin, std::int64_t frames) {
  std::vector<std::int16_t> samples;
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::int32_t bin = i < firstFrames ? firstBin : secondBin;
    const double phase = 2.0 * std::numbers::pi * bin * static_cast<double>(i) / fftSize;
    const auto v = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(phase)));
    samples.push_back(v);
    samples.push_back(v);
  }
  return testing::writeWav(ownDir() / name, kRate, 2, samples);
}

struct Summary {
  testing::ToolRun run;
  SpectrumTable table;
};

// Runs with and without --spectrum-summary; the standard output must not change.
Summary summarise(const std::string& options, const std::string& file) {
  const auto dir = ownDir();
  const auto csv = dir / "summary.csv";
  std::filesystem::remove(csv);
  const auto plain = runTool(kTool, options + " " + shellQuoted(file), dir);
  Summary summary;
  summary.run = runTool(
      kTool, options + " --spectrum-summary " + shellQuoted(csv.string()) + " " + shellQuoted(file),
      dir);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(summary.run.status, 0) << summary.run.err;
  EXPECT_FALSE(summary.run.out.empty());
  EXPECT_TRUE(summary.run.out == plain.out) << "the standard output changed";
  EXPECT_EQ(summary.run.err, plain.err);
  const Result<SpectrumTable> read = readSpectrumCsv(testing::readFile(csv));
  EXPECT_TRUE(read.ok()) << read.error().text;
  if (read.ok()) summary.table = read.value();
  return summary;
}

double at(const SpectrumTable& table, Trace trace, std::int32_t bin) {
  return table.trace(trace)->at(static_cast<std::size_t>(bin));
}

TEST(SpectrumSummary, AFullScaleSineAtABinCentreReadsZeroDbfs) {
  struct Case {
    std::string options;
    std::int32_t fftSize;
    std::int32_t bin;
    const char* window;
    const char* channel;
  };
  for (const Case& c : {Case{"", 2048, 64, "hanning", "sum"},
                        Case{"--format csv --fft 4096 --window flat-top --channel left", 4096, 300,
                             "flat-top", "left"},
                        Case{"--fft 1024 --window kaiser-bessel --scale 135db", 1024, 100,
                             "kaiser-bessel", "sum"}}) {
    SCOPED_TRACE(c.options);
    // 40 whole blocks: the last block is all tone.
    const std::string file = toneFile("tone.wav", c.fftSize, c.bin, 0, c.bin, 40 * c.fftSize / 2);
    const Summary s = summarise(c.options, file);
    const SpectrumTable& t = s.table;
    ASSERT_EQ(t.frequencyHz.size(), static_cast<std::size_t>(c.fftSize / 2));
    EXPECT_EQ(t.metadata.sampleRate, kRate);
    EXPECT_EQ(t.metadata.fftSize, c.fftSize);
    EXPECT_EQ(t.metadata.window, c.window);
    EXPECT_EQ(t.metadata.channel, c.channel);
    EXPECT_EQ(t.metadata.kestrel, KESTREL_VERSION);
    EXPECT_EQ(t.frequencyHz[static_cast<std::size_t>(c.bin)],
              static_cast<double>(c.bin) * kRate / c.fftSize);
    ASSERT_TRUE(t.trace(Trace::Current) && t.trace(Trace::Average) && t.trace(Trace::Hold));
    EXPECT_FALSE(t.trace(Trace::ReferenceA) || t.trace(Trace::ReferenceB));
    EXPECT_NEAR(at(t, Trace::Current, c.bin), 0.0, 0.01);
    EXPECT_NEAR(at(t, Trace::Hold, c.bin), 0.0, 0.01);
    // The first block's earlier half is silence: the average over 40 blocks is a little lower.
    EXPECT_NEAR(at(t, Trace::Average, c.bin), 0.0, 0.1);
    // Far from the tone, the last block shows little.
    EXPECT_LT(at(t, Trace::Current, c.bin + 40), -60.0);
  }
}

TEST(SpectrumSummary, AverageAndHoldCoverTheWholeInputAndCurrentTheLastBlock) {
  // 20 blocks at bin 40, then 20 blocks at bin 200.
  const std::string file = toneFile("two-tones.wav", 2048, 40, 20 * 1024, 200, 40 * 1024);
  const Summary s = summarise("", file);
  const SpectrumTable& t = s.table;
  ASSERT_TRUE(t.trace(Trace::Hold).has_value());
  EXPECT_NEAR(at(t, Trace::Hold, 40), 0.0, 0.01);
  EXPECT_NEAR(at(t, Trace::Hold, 200), 0.0, 0.01);
  // Half of the blocks each (less the ramp in and the block across the change): -3 dB.
  EXPECT_NEAR(at(t, Trace::Average, 40), -3.0, 0.4);
  EXPECT_NEAR(at(t, Trace::Average, 200), -3.0, 0.4);
  EXPECT_NEAR(at(t, Trace::Current, 200), 0.0, 0.01);
  EXPECT_LT(at(t, Trace::Current, 40), -60.0);
  for (std::size_t i = 0; i < t.frequencyHz.size(); ++i) {
    EXPECT_GE((*t.trace(Trace::Hold))[i], (*t.trace(Trace::Current))[i]) << i;
    EXPECT_GE((*t.trace(Trace::Hold))[i], (*t.trace(Trace::Average))[i]) << i;
  }
}

TEST(SpectrumSummary, SilenceWritesTheFloorNeverInfinity) {
  const auto dir = ownDir();
  const auto csv = dir / "silence.csv";
  const auto run = runTool(
      kTool, "--self-test --rate 8000 --blocks 0 --spectrum-summary " + shellQuoted(csv.string()),
      dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string silent = toneFile("silence.wav", 2048, 0, 0, 0, 8 * 1024);
  const Summary s = summarise("", silent);
  ASSERT_TRUE(s.table.trace(Trace::Average).has_value());
  for (const double level : *s.table.trace(Trace::Average))
    EXPECT_EQ(level, s.table.trace(Trace::Hold)->front());
  EXPECT_NEAR(s.table.trace(Trace::Hold)->front(), -164.29, 0.01);
  // No block at all: the frequencies, and no level column filled.
  const Result<SpectrumTable> empty = readSpectrumCsv(testing::readFile(csv));
  ASSERT_TRUE(empty.ok()) << empty.error().text;
  EXPECT_EQ(empty.value().frequencyHz.size(), 1024u);
  for (const auto& trace : empty.value().traces) EXPECT_FALSE(trace.has_value());
}

TEST(SpectrumSummary, AFileThatCannotBeWrittenIsSaidSoAndWhatIsInTheWayStays) {
  const auto dir = ownDir();
  const std::string file = toneFile("short.wav", 2048, 64, 0, 64, 4 * 1024);
  const std::string missing = (dir / "no-such-folder" / "summary.csv").string();
  const auto run =
      runTool(kTool, "--spectrum-summary " + shellQuoted(missing) + " " + shellQuoted(file), dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kestrel-analyze: cannot write '" + missing + "': No such file or directory\n");
  EXPECT_FALSE(run.out.empty());  // the blocks were written before the summary
  // A folder in the way of the file: the folder stays as it was.
  const auto inTheWay = dir / "in-the-way";
  std::filesystem::create_directories(inTheWay / "kept");
  const auto blocked = runTool(
      kTool, "--spectrum-summary " + shellQuoted(inTheWay.string()) + " " + shellQuoted(file), dir);
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("Is a directory"), std::string::npos) << blocked.err;
  EXPECT_TRUE(std::filesystem::is_directory(inTheWay / "kept"));
}

TEST(SpectrumSummary, CommandLineMistakesAndHelp) {
  testing::expectToolErrors(
      kTool,
      {{"--device default --spectrum-summary x.csv", 2,
        "--spectrum-summary works on FILE only, not with --device"},
       {"--spectrum-summary= a.wav", 2, "--spectrum-summary needs a file name"},
       {"a.wav --spectrum-summary", 2, "--spectrum-summary needs a value"}},
      ownDir());
  const auto help = runTool(kTool, "--help", ownDir());
  EXPECT_NE(help.out.find("\n  --spectrum-summary FILE\n"), std::string::npos);
  // kestrel-snapshot draws; it writes no summary.
  const auto snapshot =
      runTool(KESTREL_SNAPSHOT_PATH, "--spectrum-summary x.csv --out x.png a.wav", ownDir());
  EXPECT_EQ(snapshot.status, 2);
  EXPECT_NE(snapshot.err.find("unknown option --spectrum-summary"), std::string::npos);
}

}  // namespace
}  // namespace kestrel
