// SPDX-License-Identifier: GPL-3.0-or-later
// Both tools read a file to where its data really ends: a FLAC file encoded to a pipe (no length
// in its header), one whose header overstates its length, a WAV file cut short, and one damaged
// in the middle, which ends with one line naming the file and the block after the blocks before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/audio_files.h"
#include "tool_runner.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::runTool;

const std::string kAnalyze = KESTREL_ANALYZE_PATH;
const std::string kSnapshot = KESTREL_SNAPSHOT_PATH;

std::string quoted(const fs::path& path) {
  return testing::shellQuoted(path.string());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// 20000 frames of stereo at 8 kHz: 20 blocks of 1024, the last one padded; written as FLAC in
// frames of 4096, and changed as a damaged or streamed file would be.
struct Recording {
  // Each test its own directory: CTest runs them side by side.
  explicit Recording(const std::string& test) : dir(testing::testOutputDir("file-end/" + test)) {
    testing::writeAudio(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000,
                        testing::sweep(20000, 2));
    flac = testing::readBytes(dir / "whole.flac");
    frameStarts = testing::flacFrameOffsets(flac);
  }
  fs::path write(const std::string& name, testing::Bytes bytes) const {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }
  fs::path dir;
  testing::Bytes flac;
  std::vector<std::size_t> frameStarts;
};

TEST(FileEnd, BlocksFollowTheFramesReadWhateverTheHeaderSays) {
  const Recording r("blocks");
  ASSERT_GE(r.frameStarts.size(), 4u);
  const auto whole = runTool(kAnalyze, quoted(r.dir / "whole.flac"), r.dir);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<std::string> expected = linesOf(whole.out);
  ASSERT_EQ(expected.size(), 20u);

  testing::Bytes streamed = r.flac;
  testing::setFlacTotalSamples(streamed, 0);
  testing::Bytes overstated(r.flac.begin(), r.flac.begin() + r.frameStarts[3]);
  testing::setFlacTotalSamples(overstated, 8000ull * 60 * 76);  // 76 minutes; 3 frames there
  testing::writeWav(r.dir / "long.wav", 8000, 2, testing::sweep(20000, 2));
  testing::Bytes wav = testing::readBytes(r.dir / "long.wav");
  wav.resize(44 + 4 * 5000 + 3);  // the header, 5000 whole frames and part of the next

  struct Case {
    const char* what;
    fs::path file;
    std::string options;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"encoded to a pipe: no length", r.write("streamed.flac", streamed), "", 20},
      {"76 minutes claimed", r.write("overstated.flac", overstated), "", 12},
      {"at most --blocks", r.write("streamed.flac", streamed), "--blocks 7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runTool(kAnalyze, c.options + " " + quoted(c.file), r.dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto got = linesOf(run.out);
    ASSERT_EQ(got.size(), c.blocks);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
  }

  // A WAV file cut short: 5000 frames are there, so 5 blocks, the last one padded.
  const auto cut = runTool(kAnalyze, quoted(r.write("cut.wav", wav)), r.dir);
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(linesOf(cut.out).size(), 5u);
}

TEST(FileEnd, DamageInTheMiddleEndsAfterTheBlocksBeforeItWithOneLine) {
  const Recording r("damage");
  ASSERT_GE(r.frameStarts.size(), 3u);
  testing::Bytes damaged = r.flac;
  std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(r.frameStarts[2]), 64, 0xAB);
  const fs::path file = r.write("damaged.flac", damaged);
  const auto whole = linesOf(runTool(kAnalyze, quoted(r.dir / "whole.flac"), r.dir).out);

  for (const char* format : {"jsonl", "csv"}) {
    SCOPED_TRACE(format);
    const auto run =
        runTool(kAnalyze, std::string("--format ") + format + " " + quoted(file), r.dir);
    EXPECT_EQ(run.status, 1);
    // Two FLAC frames (8192 frames) were read: blocks 0 to 7, each line whole.
    const auto got = linesOf(run.out);
    const std::size_t header = format == std::string("csv") ? 1 : 0;
    ASSERT_EQ(got.size(), 8u + header);
    ASSERT_EQ(run.out.back(), '\n');
    if (header == 0) {
      EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
    }
    EXPECT_EQ(run.err.rfind("kestrel-analyze: cannot read '" + file.string() + "' at block 8: ", 0),
              0u)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

TEST(FileEnd, ASampleRateOutsideTheRangeIsRefused) {
  const fs::path dir = testing::testOutputDir("file-end/rate");
  testing::writeWav(dir / "slow.wav", 500, 1, std::vector<std::int16_t>(3000, 7));
  const auto run = runTool(kAnalyze, quoted(dir / "slow.wav"), dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("sample rate is 500 Hz"), std::string::npos) << run.err;
  const auto forced = runTool(kAnalyze, "--rate 8000 " + quoted(dir / "slow.wav"), dir);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(linesOf(forced.out).size(), 3u);
}

// The window's tool stops at the same block: its scrolling spectrogram is the one
// kestrel-analyze draws, which would have scrolled on through blocks of silence.
TEST(FileEnd, TheSnapshotStopsWhereTheDataEndsToo) {
  const Recording r("snapshot");
  ASSERT_GE(r.frameStarts.size(), 4u);
  testing::Bytes overstated(r.flac.begin(), r.flac.begin() + r.frameStarts[3]);
  testing::setFlacTotalSamples(overstated, 8000ull * 60 * 76);
  const fs::path file = r.write("overstated.flac", overstated);
  const std::string view = "--rate 8000 --visualisation spectrogram-h ";
  const auto analyzed = runTool(
      kAnalyze,
      view + "--plot-size 948x387 --picture " + quoted(r.dir / "analyze") + " " + quoted(file),
      r.dir);
  ASSERT_EQ(analyzed.status, 0) << analyzed.err;
  const auto snapshot =
      runTool(kSnapshot,
              view + "--size 1020x519 --out " + quoted(r.dir / "window.png") + " --surfaces " +
                  quoted(r.dir / "snapshot") + " " + quoted(file),
              r.dir);
  ASSERT_EQ(snapshot.status, 0) << snapshot.err;
  EXPECT_EQ(testing::readBytes(r.dir / "snapshot" / "plot.png"),
            testing::readBytes(r.dir / "analyze" / "plot.png"));

  testing::Bytes damaged = r.flac;
  std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(r.frameStarts[2]), 64, 0xAB);
  const fs::path broken = r.write("damaged.flac", damaged);
  const auto failed =
      runTool(kSnapshot, "--out " + quoted(r.dir / "broken.png") + " " + quoted(broken), r.dir);
  EXPECT_EQ(failed.status, 1);
  // (Qt may say things of its own on stderr first.)
  EXPECT_NE(failed.err.find("kestrel-snapshot: cannot read '" + broken.string() + "' at block 8: "),
            std::string::npos)
      << failed.err;
}

}  // namespace
}  // namespace kestrel
