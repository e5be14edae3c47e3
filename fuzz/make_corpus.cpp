// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzers' seed corpus: small files of each format kestrel-analyze reads (WAV of 16,
// 24 and 32 bits and float, AIFF, FLAC, Ogg Vorbis; mono and stereo; cut short, encoded to a
// pipe, overstating their length), the same with two bytes of settings in front for the whole
// path, and a few command lines. Usage: fuzz_make_corpus DIR (DIR/audio_file, DIR/analyze,
// DIR/options).
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/audio_files.h"

namespace fs = std::filesystem;
using kestrel::testing::Bytes;

namespace {

struct Seed {
  std::string name;
  Bytes bytes;
};

Bytes encode(const fs::path& scratch, int format, int channels, int rate, std::int64_t frames) {
  kestrel::testing::writeAudio(scratch, format, channels, rate,
                               kestrel::testing::sweep(frames, channels, 20000));
  return kestrel::testing::readBytes(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path scratch = dir / "scratch";
  for (const char* sub : {"audio_file", "analyze", "options"}) fs::create_directories(dir / sub);

  std::vector<Seed> files;
  auto add = [&](std::string name, int format, int channels, int rate, std::int64_t frames) {
    files.push_back({std::move(name), encode(scratch, format, channels, rate, frames)});
  };
  add("pcm16-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 700);
  add("pcm16-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 500);
  add("pcm24-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 300);
  add("pcm32-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 22050, 250);
  add("float-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 16000, 250);
  add("pcm16-stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 32000, 500);
  add("pcm16-mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 9000);
  add("pcm16-stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 24000, 1500);
  add("vorbis-stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 1200);
  add("vorbis-mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 900);

  // Damaged and streamed variants.
  Bytes wav = files[1].bytes;
  wav.resize(wav.size() * 2 / 3 + 1);
  files.push_back({"truncated.wav", wav});
  Bytes streamedWav = files[1].bytes;  // RIFF and data sizes unknown, as a writer to a pipe sets
  for (std::size_t at : {std::size_t{4}, std::size_t{40}}) {
    for (int i = 0; i < 4; ++i) streamedWav[at + i] = 0xFF;
  }
  files.push_back({"streamed.wav", streamedWav});
  const Bytes flac = files[6].bytes;
  const auto starts = kestrel::testing::flacFrameOffsets(flac);
  Bytes streamed = flac;
  kestrel::testing::setFlacTotalSamples(streamed, 0);
  files.push_back({"streamed.flac", streamed});
  Bytes overstated(flac.begin(), flac.begin() + static_cast<std::ptrdiff_t>(starts.at(1)));
  kestrel::testing::setFlacTotalSamples(overstated, 8000ull * 60 * 76);
  files.push_back({"overstated.flac", overstated});
  Bytes cut(flac.begin(), flac.begin() + static_cast<std::ptrdiff_t>(starts.at(1) + 100));
  files.push_back({"truncated.flac", cut});
  Bytes ogg = files[8].bytes;
  ogg.resize(ogg.size() - ogg.size() / 4);
  files.push_back({"truncated.ogg", ogg});
  fs::remove(scratch);

  for (const Seed& seed : files) {
    kestrel::testing::writeBytes(dir / "audio_file" / seed.name, seed.bytes);
  }
  // The whole path: settings bytes (FFT, window, channel, self-test, weighting; scale,
  // visualisation, frequency scale, format) before a few of the files.
  const std::pair<unsigned char, unsigned char> settings[] = {
      {0, 0}, {1 + 3 + 9, 9 + 1}, {2 + 6 + 18 + 72, 18 + 7 + 45 + 180}, {36, 27 + 8}, {2, 36 + 90}};
  for (std::size_t i = 0; i < files.size(); i += 2) {
    const auto [a, b] = settings[(i / 2) % std::size(settings)];
    Bytes bytes{a, b};
    bytes.insert(bytes.end(), files[i].bytes.begin(), files[i].bytes.end());
    kestrel::testing::writeBytes(dir / "analyze" / files[i].name, bytes);
  }

  const std::pair<const char*, const char*> commands[] = {
      {"file", "song.flac"},
      {"all",
       "--fft\n4096\n--window\nflat-top\n--scale\n100db\n--weighting\na\n--channel\ndiff\n"
       "--format\ncsv\nsong.wav"},
      {"inline", "--fft=1024\n--rate=48000\n--blocks=10\n--self-test"},
      {"picture",
       "--picture\nout\n--visualisation\nspectrogram-v\n--freq-scale\nlog\n"
       "--plot-size\n1024x600\nsong.flac"},
      {"live", "--device\ndefault\n--rate\n48000\n--blocks\n100"},
      {"snapshot", "--size\n1020x519\n--surfaces\ndir\n--out\nwindow.png\nsong.flac"},
      {"errors", "--fft\n512\n--\n-x.wav"},
  };
  for (const auto& [name, text] : commands) {
    const std::string s(text);
    kestrel::testing::writeBytes(dir / "options" / name, Bytes(s.begin(), s.end()));
  }
  return 0;
}
