// Erasing only the rows the last traces painted gives the very picture that erasing whole strips
// gives: random blocks on every visualisation and frequency scale, with resizes, repaints and
// visualisation changes in between, compared pixel for pixel after every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "display/displays.h"

namespace kestrel {
namespace {

bool samePixels(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.pixels(), b.pixels(),
                     static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()) *
                         sizeof(std::uint32_t)) == 0;
}

TEST(SpectrographMemory, SamePictureAsWholeStripErases) {
  std::mt19937 random(31337);
  auto work = std::make_unique<PlotWork>();
  Surface remembered(948, 387), reference(948, 387);
  Settings settings;
  settings.fftBits = 10;
  std::int32_t levelsPerPixel = 46;
  const Visualisation all[] = {Visualisation::Spectrograph, Visualisation::SpectrographAverage,
                               Visualisation::SpectrogramH, Visualisation::SpectrogramV,
                               Visualisation::StereoVector};
  std::vector<std::int32_t> levels, average;
  std::vector<std::int16_t> previous, current;
  for (int blockIndex = 0; blockIndex < 1500; ++blockIndex) {
    // Now and then what a command does to the plot between blocks.
    const unsigned event = random() % 40;
    if (event == 0) {  // a visualisation chosen: the panel's colour, repainted
      settings.visualisation = all[random() % 5];
      const Rgb colour = isSpectrograph(settings.visualisation) ? kWhite : kBlack;
      for (Surface* s : {&remembered, &reference}) {
        s->setBackground(colour);
        s->repaint();
      }
      work->traces.forget();
    } else if (event == 1) {  // a resize keeps the top-left corner
      const std::int32_t width = 100 + static_cast<std::int32_t>(random() % 1100);
      const std::int32_t height = 40 + static_cast<std::int32_t>(random() % 700);
      remembered.resize(width, height);
      reference.resize(width, height);
      levelsPerPixel = std::max(1, static_cast<std::int32_t>(18022.4 / height));
      work->traces.forget();
    } else if (event == 2) {  // frequency scale or FFT size: repainted
      const std::int32_t scales[] = {1, 2, 3, kFreqLog};
      settings.freqScale = isSpectrogram(settings.visualisation) ? 1 : scales[random() % 4];
      settings.fftBits = 10 + static_cast<std::int32_t>(random() % 3);
      settings.sampleRate = (random() % 2) ? 48000 : 8000;
      remembered.repaint();
      reference.repaint();
      work->traces.forget();
    }

    // A block: quiet, loud, noisy or beyond the top, sometimes clipped.
    const std::int32_t n = settings.blockFrames();
    levels.resize(static_cast<std::size_t>(n));
    average.resize(static_cast<std::size_t>(n));
    const std::int32_t spread = 1 + static_cast<std::int32_t>(random() % 30000);
    const std::int32_t base = static_cast<std::int32_t>(random() % 20000);
    for (std::int32_t i = 0; i < n; ++i) {
      levels[static_cast<std::size_t>(i)] = base + static_cast<std::int32_t>(random() % spread);
      average[static_cast<std::size_t>(i)] = base / 2 + static_cast<std::int32_t>(random() % 500);
    }
    if (random() % 10 == 0) std::fill(levels.begin(), levels.end(), 0);
    previous = current;
    current.resize(2 * static_cast<std::size_t>(n));
    for (auto& sample : current) sample = static_cast<std::int16_t>(random());
    if (previous.size() != current.size()) previous = current;
    PeakScan peaks;
    peaks.clipLeft = random() % 8 == 0;
    const BlockResult block{previous, current, peaks, levels, average};

    displayStep(remembered, block, settings, levelsPerPixel, *work);
    displayStep(reference, block, settings, levelsPerPixel);
    ASSERT_TRUE(samePixels(remembered, reference))
        << "block " << blockIndex << ", visualisation " << static_cast<int>(settings.visualisation)
        << ", frequency scale " << settings.freqScale << ", " << remembered.width() << " x "
        << remembered.height();
  }
}

}  // namespace
}  // namespace kestrel
