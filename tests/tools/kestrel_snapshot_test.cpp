// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-snapshot: the window's picture, its surfaces equal to kestrel-analyze's pictures for
// the same settings and plot size, and its options' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "display/png/png_file.h"
#include "tool_runner.h"

namespace kestrel {
namespace {

using testing::readFile;
using testing::runTool;
using testing::testOutputDir;

// Both paths come from the build's definitions, so the tests run the freshly built tools.
const std::string kAnalyze = KESTREL_ANALYZE_PATH;
const std::string kSnapshot = KESTREL_SNAPSHOT_PATH;

// Two tones, the left channel clipping for a while, at 44.1 kHz.
std::string toneFile(const std::filesystem::path& dir) {
  const int frames = 60 * 1024;
  std::vector<std::int16_t> samples(2 * frames);
  for (int k = 0; k < frames; ++k) {
    const double t = k / 44100.0;
    const double left =
        20000 * std::sin(2 * M_PI * 700 * t) + 14000 * std::sin(2 * M_PI * 3100 * t);
    // 20000 plus 14000 can reach 34000, above 32767, so the left channel clips wherever the two
    // sines peak together. The right channel's 6000 never does.
    samples[2 * k] = static_cast<std::int16_t>(std::clamp(left, -32768.0, 32767.0));
    samples[2 * k + 1] =
        static_cast<std::int16_t>(std::lround(6000 * std::sin(2 * M_PI * 440 * t)));
  }
  return testing::writeWav(dir / "input.wav", 44100, 2, samples);
}

// What the window shows equals what kestrel-analyze draws for the same settings: a client area
// of (W + 72) x (H + 132) gives a plot of W x H.
TEST(KestrelSnapshot, SurfacesEqualKestrelAnalyzesPictures) {
  const auto dir = testOutputDir("snapshot-surfaces");
  const std::string file = toneFile(dir);
  // The empty entry runs the defaults; the others cover each visualisation along with the scale,
  // weighting, window, channel and rate options.
  const char* settings[] = {
      "",
      "--visualisation average --scale 100db --freq-scale log",
      "--visualisation spectrogram-h --fft 1024 --weighting a --channel left",
      "--visualisation spectrogram-v --scale 135db --window flat-top",
      "--scale x8 --freq-scale x3 --channel diff --rate 48000",
  };
  int index = 0;
  for (const char* s : settings) {
    SCOPED_TRACE(s);
    const auto analyzed = dir / ("analyze-" + std::to_string(index));
    const auto shown = dir / ("snapshot-" + std::to_string(index));
    // index is incremented only here, after the two folder names have used it, so all three names
    // of one setting share a number.
    const auto window = dir / ("window-" + std::to_string(index++) + ".png");
    // Cleared so that pictures left from an earlier run cannot stand in for ones that were not
    // written.
    std::filesystem::remove_all(analyzed);
    std::filesystem::remove_all(shown);
    const std::string args = std::string(s) + " '" + file + "'";
    const auto a =
        runTool(kAnalyze, "--picture '" + analyzed.string() + "' --plot-size 800x300 " + args, dir);
    ASSERT_EQ(a.status, 0) << a.err;
    // An 872x432 window gives 872 - 72 = 800 by 432 - 132 = 300, the same plot size that
    // kestrel-analyze was given.
    const auto b = runTool(kSnapshot,
                           "--surfaces '" + shown.string() + "' --size 872x432 --out '" +
                               window.string() + "' " + args,
                           dir);
    ASSERT_EQ(b.status, 0) << b.err;
    for (const char* name : {"plot.png", "amplitude-ruler.png", "frequency-ruler.png",
                             "bar-left.png", "bar-right.png"}) {
      SCOPED_TRACE(name);
      auto expected = readPng((analyzed / name).string());
      auto actual = readPng((shown / name).string());
      ASSERT_TRUE(expected.ok() && actual.ok());
      ASSERT_EQ(actual->width(), expected->width());
      ASSERT_EQ(actual->height(), expected->height());
      // Counts every pixel that differs, so a failure reports how many differ, not only the first.
      int differing = 0;
      for (std::int32_t y = 0; y < actual->height(); ++y)
        for (std::int32_t x = 0; x < actual->width(); ++x)
          differing += actual->pixel(x, y) != expected->pixel(x, y);
      EXPECT_EQ(differing, 0);
    }
    EXPECT_EQ(readFile(shown / "clip.txt"), readFile(analyzed / "clip.txt"));
    // The whole window: its client area under the menu bar.
    auto picture = readPng(window.string());
    ASSERT_TRUE(picture.ok()) << picture.error().text;
    EXPECT_EQ(picture->width(), 872);
    EXPECT_GT(picture->height(), 432);
  }
}

TEST(KestrelSnapshot, OptionsAreChecked) {
  const auto dir = testOutputDir("snapshot-errors");
  const std::string file = toneFile(dir);
  // Starts with a space, so it can be appended directly after another option.
  const std::string out = " --out '" + (dir / "w.png").string() + "'";
  testing::expectToolErrors(
      kSnapshot,
      {
          {"--self-test --rate 44100 --blocks 2", 2, "--out FILE is required"},
          {"--size 831x500" + out + " '" + file + "'", 2, "--size must be"},
          {"--size 900x337" + out + " '" + file + "'", 2, "--size must be"},
          {"--visualisation stereo-vector" + out + " '" + file + "'", 2, "stereo-vector"},
          {"--picture d" + out + " '" + file + "'", 2, "unknown option --picture"},
          {"--self-test --blocks 2" + out, 2, "--rate"},
          {"--rate 11025" + out + " '" + file + "'", 1, "not a sample rate the window offers"},
          {out + " '" + (dir / "missing.wav").string() + "'", 1, "missing.wav"},
          {"--peak-hold=yes" + out + " '" + file + "'", 2, "--peak-hold takes no value"},
          {"--reference-a=" + out + " '" + file + "'", 2, "--reference-a needs a file name"},
          {"--reference-b '" + file + "'" + out + " '" + file + "'", 1,
           "Reference B was not loaded: '" + file + "' is not a spectrum file: line 1"},
      },
      dir);
}

}  // namespace
}  // namespace kestrel
