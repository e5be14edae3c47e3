// SPDX-License-Identifier: GPL-3.0-or-later
// The traces drawn over the spectrograph: placed by frequency on the live trace's columns, kept
// to the columns the step erases, and erased by the next step as the traces are.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/displays.h"
#include "display/traces_overlay.h"

namespace kestrel {
namespace {

// Every bin's centre frequency lands on that bin's column, on every scale, rate and FFT size: so
// a reference taken at other settings lies where its frequencies are on the live trace.
TEST(TracesOverlay, ABinsFrequencyLandsOnItsColumn) {
  for (const std::int32_t rate : {8000, 22050, 44100, 48000}) {
    for (const std::int32_t bits : {10, 11, 12}) {
      for (const std::int32_t scale : {1, 2, 3, kFreqLog}) {
        Settings s;
        s.sampleRate = rate;
        s.fftBits = bits;
        s.freqScale = scale;
        const std::int32_t fft = s.fftSize();
        int wrong = 0;
        for (std::int32_t k = 0; k < fft / 2; ++k) {
          const double hz = static_cast<double>(k) * rate / fft;
          wrong += xOfFrequency(hz, s) != binToX(k, s);
        }
        EXPECT_EQ(wrong, 0) << rate << " Hz, 2^" << bits << ", scale " << scale;
      }
    }
  }
  // The same frequency at two FFT sizes: the same column (bin 100 at 2048 is bin 50 at 1024).
  Settings a;
  a.fftBits = 11;
  Settings b;
  b.fftBits = 10;
  EXPECT_EQ(xOfFrequency(100.0 * a.sampleRate / 2048, a),
            xOfFrequency(100.0 * a.sampleRate / 2048, b) * 2);
}

bool samePixels(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.pixels(), b.pixels(),
                     static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()) *
                         sizeof(std::uint32_t)) == 0;
}

int count(const Surface& s, Rgb colour, std::int32_t fromX = 0) {
  int n = 0;
  for (std::int32_t y = 0; y < s.height(); ++y)
    for (std::int32_t x = fromX; x < s.width(); ++x) n += s.pixel(x, y) == colour;
  return n;
}

// An overlay is drawn only over the live trace's columns; the next step without it leaves the
// picture whole strips give; with it, the overlay lies over the trace.
TEST(TracesOverlay, DrawnOverTheTraceOnlyWhereItsErased) {
  constexpr std::int32_t kBins = 512;
  Settings settings;
  settings.fftBits = 10;
  std::vector<std::int32_t> levels(kBins, 3000);
  std::vector<std::int16_t> frames(2 * kBins, 0);
  const BlockResult block{frames, frames, PeakScan{}, levels, levels};
  // A line across the whole plot, far wider than the 512 columns of the trace.
  std::vector<Point> wide;
  for (std::int32_t x = 0; x < 900; x += 3) wide.push_back({x, 50 + (x / 3) % 7});
  const OverlayTrace overlays[] = {{wide, kHoldColour}};

  auto work = std::make_unique<PlotWork>();
  Surface plot(900, 200);
  displayStep(plot, block, settings, 100, *work, overlays, {});
  EXPECT_GT(count(plot, kHoldColour), 400);
  EXPECT_EQ(count(plot, kHoldColour, binToX(kBins - 1, settings) + 3), 0);
  EXPECT_GT(count(plot, kBlack), 400);

  displayStep(plot, block, settings, 100, *work);
  Surface reference(900, 200);
  displayStep(reference, block, settings, 100);
  EXPECT_TRUE(samePixels(plot, reference));
  EXPECT_EQ(count(plot, kHoldColour), 0);
}

}  // namespace
}  // namespace kestrel
