// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: the real block handler and the view the window draws with, through the simulated
// device in stepped mode, for as many blocks as asked, with every visualisation in turn and the
// settings changed along the way. It checks that memory stays flat (no growth of the resident
// size from the first tenth of the run to the last), that no block allocates, and that the
// results at the end are exactly those of a fresh analyser with the same settings.
//
//   kestrel_soak [BLOCKS]   (default 100000); prints its figures, exits 1 if a check fails
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "capture/analyser.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "capture/notification_queue.h"
#include "common/counting_allocator.h"
#include "view/view.h"

namespace kestrel {
namespace {

// The process's resident size in bytes, read without allocating.
long residentBytes() {
  char text[128] = {};
  const int fd = ::open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  long pages[2] = {0, 0};
  const char* at = text;
  const char* end = text + n;
  for (long& value : pages) {
    const auto [next, ec] = std::from_chars(at, end, value);
    if (ec != std::errc()) return -1;
    at = next + 1;
  }
  return pages[1] * ::sysconf(_SC_PAGESIZE);
}

// 512 frames of a mix of three tones, played over and over: every block length is a multiple of
// it, so every block holds the same samples, and a fresh analyser can be compared exactly with
// one that has run for hours.
class Loop final : public SampleSource {
 public:
  Loop() {
    for (std::size_t i = 0; i < kFrames; ++i) {
      const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / kFrames;
      const double left = 9000.0 * std::sin(5 * t) + 3000.0 * std::sin(37 * t + 1.0);
      const double right = 7000.0 * std::sin(5 * t + 0.5) + 2000.0 * std::sin(101 * t);
      frames_[2 * i] = static_cast<std::int16_t>(std::lround(left));
      frames_[2 * i + 1] = static_cast<std::int16_t>(std::lround(right));
    }
    frames_[2 * 17] = 32767;  // a clip on the left, so the lamps light as well
  }
  void render(std::int16_t* interleaved, std::int32_t frames, std::int32_t) override {
    for (std::int32_t i = 0; i < frames; ++i, position_ = (position_ + 1) % kFrames) {
      interleaved[2 * i] = frames_[2 * position_];
      interleaved[2 * i + 1] = frames_[2 * position_ + 1];
    }
  }

 private:
  static constexpr std::size_t kFrames = 512;
  std::array<std::int16_t, 2 * kFrames> frames_{};
  std::size_t position_ = 0;
};

// One analyser with its view on a simulated input, as the window has them.
struct Rig {
  Rig() : driver(config()), analyser(std::make_unique<Analyser>(driver, queue)) {
    view = std::make_unique<View>(*analyser);
    analyser->setObserver(view.get());
  }
  static sim::Config config() {
    sim::Config c;
    c.inputs.push_back({"Loop", kAllWaveFormats, std::make_shared<Loop>(), MixerId{0}});
    return c;
  }
  // One buffer filled and its block handled; false if the device delivered nothing.
  bool block() {
    if (!driver.deliverBuffer()) return false;
    WaveMessage message;
    while (queue.tryTake(message)) analyser->handleMessage(message);
    return true;
  }

  sim::SimulatedDriver driver;
  NotificationQueue queue;
  std::unique_ptr<Analyser> analyser;
  std::unique_ptr<View> view;
};

// The settings the run goes through: every visualisation in turn, and with it another FFT size,
// window, scale, weighting, channel, frequency scale and self-test switch, and now and then
// another window size.
void change(View& view, long step) {
  constexpr Visualisation visualisations[] = {
      Visualisation::Spectrograph, Visualisation::SpectrographAverage, Visualisation::SpectrogramH,
      Visualisation::SpectrogramV, Visualisation::StereoVector};
  constexpr std::int32_t scales[] = {1, 2, 4, 8, 16, 32, kAmpSqrt, kAmp100dB, kAmp135dB};
  constexpr std::int32_t freqScales[] = {1, 2, 3, kFreqLog};
  constexpr WindowFunction windows[] = {WindowFunction::Hanning, WindowFunction::KaiserBessel,
                                        WindowFunction::FlatTop};
  constexpr ChannelMode channels[] = {ChannelMode::Left, ChannelMode::Right, ChannelMode::Sum,
                                      ChannelMode::Diff};
  const auto at = [step](auto& table, long stride) {
    return table[static_cast<std::size_t>((step / stride) % static_cast<long>(std::size(table)))];
  };
  view.setFrequencyScale(at(freqScales, 5));
  view.setVisualisation(at(visualisations, 1));
  view.changeFftSize(10 + static_cast<std::int32_t>((step / 2) % 3));
  view.setWindow(at(windows, 3));
  view.setAmplitudeScale(at(scales, 1));
  view.setWeighting(step % 4 < 2 ? kWeightingNone : kWeightingA);
  view.setChannel(at(channels, 7));
  view.setSelfTest(step % 6 == 5);
  if (step % 9 == 0) {
    view.resize(step % 18 == 0 ? 1020 : 1300, step % 18 == 0 ? 519 : 700);
  }
}

// The settings of the last stretch, the same for the soaked and the fresh analyser.
void finalSettings(View& view) {
  view.setSelfTest(false);
  view.setFrequencyScale(kFreqLog);
  view.setVisualisation(Visualisation::SpectrographAverage);
  view.changeFftSize(11);
  view.setWindow(WindowFunction::KaiserBessel);
  view.setAmplitudeScale(kAmp100dB);
  view.setWeighting(kWeightingA);
  view.setChannel(ChannelMode::Sum);
  view.resize(1020, 519);
}

bool sameSurface(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.pixels(), a.pixels() + static_cast<std::ptrdiff_t>(a.width()) * a.height(),
                    b.pixels());
}

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv) {
  using namespace kestrel;
  long blocks = 100000;
  if (argc > 2 ||
      (argc == 2 &&
       (std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), blocks).ec != std::errc() ||
        blocks < 1000))) {
    std::fprintf(stderr, "usage: kestrel_soak [BLOCKS]   (at least 1000; default 100000)\n");
    return 2;
  }
  // 400 changes of the settings in all, so that the first tenth of the run already goes through
  // every value of every setting (the measure of flat memory starts there).
  const long blocksPerSetting = std::max(blocks / 400, 2L);
  constexpr long kFinalBlocks = 40;  // after the last restart of the average
  const long tenth = blocks / 10;

  Rig soaked;
  if (soaked.analyser->start(0).outcome != StartOutcome::Started) {
    std::fprintf(stderr, "kestrel_soak: the simulated device did not start\n");
    return 1;
  }
  long firstTenthPeak = 0;
  long lastTenthPeak = 0;
  long blockAllocations = 0;
  long settings = 0;
  const auto began = std::chrono::steady_clock::now();
  const long soakBlocks = blocks - kFinalBlocks - 8;
  for (long k = 0; k < soakBlocks; ++k) {
    if (k % blocksPerSetting == 0) change(*soaked.view, settings++);
    const long before = testing::allocations.load(std::memory_order_relaxed);
    if (!soaked.block()) {
      std::fprintf(stderr, "kestrel_soak: the device stopped delivering at block %ld\n", k);
      return 1;
    }
    blockAllocations += testing::allocations.load(std::memory_order_relaxed) - before;
    if (k % 64 == 0 || k == soakBlocks - 1) {
      const long resident = residentBytes();
      if (k < tenth) firstTenthPeak = std::max(firstTenthPeak, resident);
      if (k >= blocks - tenth) lastTenthPeak = std::max(lastTenthPeak, resident);
    }
  }
  // The last stretch: the final settings, eight blocks so every buffer holds the plain signal,
  // then the average restarted (the window command does that) and the final blocks.
  finalSettings(*soaked.view);
  for (int k = 0; k < 8; ++k) soaked.block();
  soaked.view->setWindow(WindowFunction::KaiserBessel);
  for (long k = 0; k < kFinalBlocks; ++k) {
    const long before = testing::allocations.load(std::memory_order_relaxed);
    soaked.block();
    blockAllocations += testing::allocations.load(std::memory_order_relaxed) - before;
  }
  lastTenthPeak = std::max(lastTenthPeak, residentBytes());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  // A fresh analyser and view, the same settings, the same number of blocks since the restart.
  Rig fresh;
  fresh.analyser->start(0);
  finalSettings(*fresh.view);
  for (int k = 0; k < 8; ++k) fresh.block();
  fresh.view->setWindow(WindowFunction::KaiserBessel);
  for (long k = 0; k < kFinalBlocks; ++k) fresh.block();

  // The levels of this block (the arrays hold more, from longer transforms earlier).
  const auto& a = soaked.analyser->work();
  const auto& b = fresh.analyser->work();
  const auto bins = static_cast<std::ptrdiff_t>(soaked.analyser->settings().blockFrames());
  const bool levelsExact =
      soaked.analyser->settings() == fresh.analyser->settings() &&
      std::equal(a.binLevels.begin(), a.binLevels.begin() + bins, b.binLevels.begin()) &&
      std::equal(a.avgLevels.begin(), a.avgLevels.begin() + bins, b.avgLevels.begin());
  const bool averageExact =
      soaked.analyser->analysis().average.avgCount == fresh.analyser->analysis().average.avgCount;
  const View& sv = *soaked.view;
  const View& fv = *fresh.view;
  // The rulers as their controls show them: a larger window drew more of them earlier.
  const auto shown = [](const Surface& ruler, const Place& control) {
    return ruler.cropped(control.width, control.height);
  };
  const bool picturesExact = sameSurface(sv.plot(), fv.plot()) &&
                             sameSurface(shown(sv.amplitudeRuler(), sv.layout().image1),
                                         shown(fv.amplitudeRuler(), fv.layout().image1)) &&
                             sameSurface(shown(sv.frequencyRuler(), sv.layout().image2),
                                         shown(fv.frequencyRuler(), fv.layout().image2)) &&
                             sameSurface(sv.barLeft(), fv.barLeft()) &&
                             sameSurface(sv.barRight(), fv.barRight()) &&
                             sv.clipLeft() == fv.clipLeft() && sv.clipRight() == fv.clipRight();
  const long handled = soaked.driver.stats().delivered;
  const bool flat = lastTenthPeak <= firstTenthPeak;

  std::printf("soak: %ld blocks in %.1f s (%.1f us a block), %ld settings changes\n", handled,
              seconds, 1e6 * seconds / static_cast<double>(handled), settings + 1);
  std::printf("soak: resident size, peak of the first tenth %ld kB, of the last tenth %ld kB\n",
              firstTenthPeak / 1024, lastTenthPeak / 1024);
  std::printf("soak: allocations while blocks ran: %ld\n", blockAllocations);
  std::printf("soak: skipped blocks %d, dropped notifications %zu\n",
              soaked.analyser->skippedBlocks(), soaked.queue.dropped());
  std::printf("soak: at the end, levels and average %s, pictures %s\n",
              levelsExact && averageExact ? "exact" : "DIFFERENT",
              picturesExact ? "exact" : "DIFFERENT");
  const int checks = 5;
  const int passed = (flat ? 1 : 0) + (blockAllocations == 0 ? 1 : 0) +
                     (levelsExact && averageExact ? 1 : 0) + (picturesExact ? 1 : 0) +
                     (soaked.analyser->skippedBlocks() == 0 && soaked.queue.dropped() == 0 ? 1 : 0);
  std::printf("soak: %d passed, %d failed\n", passed, checks - passed);
  return passed == checks ? 0 : 1;
}
