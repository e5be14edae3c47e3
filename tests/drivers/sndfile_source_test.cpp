// SPDX-License-Identifier: GPL-3.0-or-later
// SndfileSource on small files that the test writes itself with libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "capture/drivers/file/sndfile_source.h"
#include "common/audio_files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

fs::path outputDir() {
  const char* fromEnv = std::getenv("KESTREL_TEST_OUTPUT");
  fs::path dir = fromEnv != nullptr && *fromEnv != '\0'
                     ? fs::path(fromEnv)
                     : fs::temp_directory_path() / "kestrel-tests";
  dir /= "drivers";
  fs::create_directories(dir);
  return dir;
}

// Writes interleaved frames of the given channel count; format e.g. SF_FORMAT_WAV | PCM_16.
template <typename Sample>
std::string writeFile(const std::string& name, int format, int channels,
                      const std::vector<Sample>& interleaved) {
  const std::string path = (outputDir() / name).string();
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return path;
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  if constexpr (std::is_same_v<Sample, float>) {
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
  } else {
    EXPECT_EQ(sf_writef_short(file, interleaved.data(), frames), frames);
  }
  sf_close(file);
  return path;
}

std::shared_ptr<SndfileSource> openOrFail(const std::string& path) {
  auto source = SndfileSource::open(path);
  EXPECT_TRUE(source.ok()) << source.error().text;
  return source.ok() ? source.value() : nullptr;
}

std::vector<std::int16_t> render(SndfileSource& source, std::int32_t frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 0x5555);
  source.render(out.data(), frames, 48000);
  return out;
}

TEST(SndfileSource, MonoFeedsBothChannelsAcrossChunksThenSilence) {
  // More frames than one read of the source holds, so it must read in pieces.
  std::vector<short> mono(10000);
  for (std::size_t k = 0; k < mono.size(); ++k)
    mono[k] = static_cast<short>(3 * static_cast<int>(k) - 15000);
  mono[1] = 32767;
  mono[2] = -32768;
  const auto source = openOrFail(writeFile("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, mono));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->info().frames, 10000);
  EXPECT_EQ(source->info().channels, 1);
  EXPECT_EQ(source->info().sampleRate, 44100);

  const auto first = render(*source, 9000);
  const auto rest = render(*source, 1500);  // the last 1000 frames, then silence
  for (std::size_t k = 0; k < 10500; ++k) {
    const std::int16_t expected = k < 10000 ? mono[k] : 0;
    const std::int16_t left = k < 9000 ? first[2 * k] : rest[2 * (k - 9000)];
    const std::int16_t right = k < 9000 ? first[2 * k + 1] : rest[2 * (k - 9000) + 1];
    ASSERT_EQ(left, expected) << "frame " << k;
    ASSERT_EQ(right, expected) << "frame " << k;
  }
  EXPECT_EQ(source->position(), 10000);
  const auto after = render(*source, 10);
  EXPECT_EQ(after, std::vector<std::int16_t>(20, 0));
  EXPECT_EQ(source->position(), 10000);
}

TEST(SndfileSource, OfThreeChannelsTheFirstTwoAreUsed) {
  const std::vector<short> frames = {1, 2, 3, -4, -5, -6, 7, 8, 9};
  const auto source =
      openOrFail(writeFile("three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, frames));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->info().channels, 3);
  EXPECT_EQ(render(*source, 4), (std::vector<std::int16_t>{1, 2, -4, -5, 7, 8, 0, 0}));
}

// 1.0 is full scale (32767), whatever the file's own peak; beyond it the samples clip.
TEST(SndfileSource, AnOverFullFloatFileClipsAtFullScale) {
  const std::vector<float> frames = {2.0f, -2.0f, 1000.0f, -1000.0f, 0.0f,
                                     1.5f, 1.0f,  -1.0f,   0.25f,    -0.25f};
  const auto source = openOrFail(writeFile("loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, frames));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(render(*source, 6), (std::vector<std::int16_t>{32767, -32768, 32767, -32768, 0, 32767,
                                                           32767, -32767, 8192, -8192, 0, 0}));
}

TEST(SndfileSource, AFileThatCannotBeReadIsNamedInTheError) {
  const std::string text = (outputDir() / "notes.wav").string();
  std::ofstream(text) << "These are not the samples you are looking for.\n";
  const std::string missing = (outputDir() / "no such file.flac").string();
  for (const std::string& path : {text, missing}) {
    const auto source = SndfileSource::open(path);
    ASSERT_FALSE(source.ok()) << path;
    const std::string& message = source.error().text;
    const std::string prefix = "cannot read '" + path + "': ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size()) << "no reason given: " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Renders the whole source in pieces of 1000 frames until it has ended or failed; the frames it
// read, as interleaved stereo.
std::vector<std::int16_t> renderAll(SndfileSource& source) {
  std::vector<std::int16_t> all;
  while (!source.ended() && !source.readError()) {
    const std::int64_t before = source.position();
    const auto piece = render(source, 1000);
    all.insert(all.end(), piece.begin(), piece.begin() + 2 * (source.position() - before));
  }
  return all;
}

// What a FLAC file's header says about its length does not matter: the frames are read until the
// decoder has no more, for a length it does not know or overstates.
TEST(SndfileSource, AFlacFileIsReadToTheEndOfItsDataWhateverItsHeaderSays) {
  const auto samples = testing::sweep(20000, 2);
  const fs::path whole = outputDir() / "header.flac";
  testing::writeAudio(whole, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000, samples);
  const testing::Bytes flac = testing::readBytes(whole);
  const std::vector<std::size_t> frameStarts = testing::flacFrameOffsets(flac);
  ASSERT_GE(frameStarts.size(), 4u);  // 4096 frames each, the last one shorter

  struct Case {
    const char* what;
    std::uint64_t headerTotal;
    std::size_t bytes;    // of the file kept
    std::int64_t frames;  // the data holds
    std::optional<std::int64_t> reported;
  };
  const Case cases[] = {
      {"as written", 20000, flac.size(), 20000, 20000},
      {"length unknown (encoded to a pipe)", 0, flac.size(), 20000, std::nullopt},
      {"76 minutes claimed, three frames there", 8000ull * 60 * 76, frameStarts[3], 3 * 4096,
       8000 * 60 * 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::Bytes changed(flac.begin(), flac.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    testing::setFlacTotalSamples(changed, c.headerTotal);
    const fs::path path = outputDir() / "changed.flac";
    testing::writeBytes(path, changed);
    const auto source = openOrFail(path.string());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->info().frames, c.reported);
    const auto read = renderAll(*source);
    EXPECT_TRUE(source->ended());
    EXPECT_FALSE(source->readError());
    EXPECT_EQ(source->position(), c.frames);
    ASSERT_EQ(read.size(), 2 * static_cast<std::size_t>(c.frames));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin()));
  }
}

// Damage inside the data is a failed read after the frames before it, never the end of the
// file and never silence.
TEST(SndfileSource, DamageInTheMiddleIsAReadErrorAfterTheFramesBeforeIt) {
  const auto samples = testing::sweep(20000, 2);
  const fs::path whole = outputDir() / "undamaged.flac";
  testing::writeAudio(whole, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000, samples);
  testing::Bytes flac = testing::readBytes(whole);
  const std::vector<std::size_t> frameStarts = testing::flacFrameOffsets(flac);
  ASSERT_GE(frameStarts.size(), 3u);
  // The third frame's sync code and header overwritten.
  std::fill_n(flac.begin() + static_cast<std::ptrdiff_t>(frameStarts[2]), 64, 0xAB);
  const fs::path path = outputDir() / "damaged.flac";
  testing::writeBytes(path, flac);
  const auto source = openOrFail(path.string());
  ASSERT_NE(source, nullptr);
  const auto read = renderAll(*source);
  EXPECT_FALSE(source->ended());
  ASSERT_TRUE(source->readError());
  EXPECT_FALSE(source->readError()->empty());
  EXPECT_EQ(source->readError()->find("Error"), std::string::npos) << *source->readError();
  EXPECT_EQ(source->position(), 2 * 4096);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin()));
  // Nothing comes after the failure: silence, and the position stays.
  EXPECT_EQ(render(*source, 10), std::vector<std::int16_t>(20, 0));
  EXPECT_EQ(source->position(), 2 * 4096);
}

// The same bytes give the same frames from memory as from a file.
TEST(SndfileSource, AFileInMemoryReadsAsTheSameFileOnDisk) {
  const fs::path path = outputDir() / "memory.flac";
  testing::writeAudio(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, testing::sweep(9000, 1));
  const auto fromDisk = openOrFail(path.string());
  auto fromMemory = SndfileSource::openMemory("memory.flac", testing::readBytes(path));
  ASSERT_TRUE(fromMemory.ok()) << fromMemory.error().text;
  ASSERT_NE(fromDisk, nullptr);
  EXPECT_EQ((*fromMemory)->info().frames, 9000);
  EXPECT_EQ((*fromMemory)->info().sampleRate, 22050);
  EXPECT_EQ(renderAll(**fromMemory), renderAll(*fromDisk));

  auto garbage = SndfileSource::openMemory("garbage.wav", testing::Bytes(100, 0x42));
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().text.rfind("cannot read 'garbage.wav': ", 0), 0u);
}

}  // namespace
}  // namespace kestrel
