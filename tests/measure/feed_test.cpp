// SPDX-License-Identifier: GPL-3.0-or-later
// The Measurements window's feed of the tone analyser: what it takes and when it restarts or
// holds; and the figures' text as the window shows and copies it.
#include "measure/measurement_feed.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "measure/tone_text.h"
#include "tone_signal.h"

namespace kestrel::measure {
namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::size_t kBlock = 1024;

FeedSource defaults() {
  return feedSource(Settings{});
}

// A second of a 1 kHz tone at -6 dBFS on both sides, as 16-bit stereo frames.
const std::vector<std::int16_t>& toneFrames() {
  static const std::vector<std::int16_t> frames =
      testing::makeSignal(kRate, kRate, {{1000.0, 0.5}}, 0.0, testing::Input::Int16,
                          ChannelMode::Sum, 7)
          .frames16;
  return frames;
}

// n blocks of the tone, as the window hands them on.
void feedBlocks(MeasurementFeed& feed, const FeedSource& source, int n) {
  const std::vector<std::int16_t>& all = toneFrames();
  for (int b = 0; b < n; ++b) {
    const std::size_t at = (static_cast<std::size_t>(b) * kBlock) % (all.size() / 2 - kBlock);
    feed.frames(source, std::span(all).subspan(2 * at, 2 * kBlock));
  }
}

TEST(MeasurementFeed, OpensWaitingOrLiveAndTakesFramesOnlyWhileLive) {
  MeasurementFeed feed;
  feedBlocks(feed, defaults(), 4);  // closed: nothing is analysed
  EXPECT_EQ(feed.framesFed(), 0);
  EXPECT_EQ(feed.analyser().sampleRate(), 0);  // not even configured

  feed.open(defaults(), false);
  EXPECT_EQ(feed.state(), FeedState::Waiting);
  feedBlocks(feed, defaults(), 4);
  EXPECT_EQ(feed.framesFed(), 0);
  EXPECT_EQ(feed.results(), ToneResults{});

  feed.captureStarted(defaults());
  EXPECT_EQ(feed.state(), FeedState::Live);
  feedBlocks(feed, defaults(), 30);
  EXPECT_EQ(feed.framesFed(), 30 * 1024);
  const ToneResults live = feed.results();
  ASSERT_TRUE(live.frequencyHz && live.levelDbfs);
  EXPECT_NEAR(*live.frequencyHz, 1000.0, 0.01);
  EXPECT_NEAR(*live.levelDbfs, -6.0206, 0.05);

  // Stop holds what the capture ended with; late frames change nothing.
  feed.captureStopped();
  EXPECT_EQ(feed.state(), FeedState::Held);
  feedBlocks(feed, defaults(), 4);
  EXPECT_EQ(feed.framesFed(), 30 * 1024);
  EXPECT_EQ(feed.results(), live);

  feed.close();
  EXPECT_FALSE(feed.isOpen());
  EXPECT_EQ(feed.results(), ToneResults{});
  feed.open(defaults(), true);  // opened again: from nothing
  EXPECT_EQ(feed.state(), FeedState::Live);
  EXPECT_EQ(feed.analyser().transformsAveraged(), 0);
}

// Start, Reset and a change of channel, sample rate, FFT size or window restart the history and
// the averaging; the window's own settings do not restart the history.
TEST(MeasurementFeed, RestartsOnStartResetAndEveryChangeOfTheSource) {
  struct Case {
    const char* what;
    std::function<void(MeasurementFeed&, FeedSource&)> change;
    FeedState after;
  };
  const Case cases[] = {
      {"Start", [](MeasurementFeed& f, FeedSource& s) { f.captureStarted(s); }, FeedState::Live},
      {"Reset", [](MeasurementFeed& f, FeedSource&) { f.restart(); }, FeedState::Live},
      {"channel", [](MeasurementFeed&, FeedSource& s) { s.channel = ChannelMode::Left; },
       FeedState::Live},
      {"sample rate", [](MeasurementFeed&, FeedSource& s) { s.sampleRate = 48000; },
       FeedState::Live},
      {"FFT size", [](MeasurementFeed&, FeedSource& s) { s.fftBits = 12; }, FeedState::Live},
      {"window", [](MeasurementFeed&, FeedSource& s) { s.window = WindowFunction::FlatTop; },
       FeedState::Live},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasurementFeed feed;
    FeedSource source = defaults();
    feed.open(source, true);
    feedBlocks(feed, source, 20);
    ASSERT_GT(feed.analyser().transformsAveraged(), 0);
    c.change(feed, source);
    feed.follow(source);  // as the window's next reading does
    EXPECT_EQ(feed.framesFed(), 0);
    EXPECT_EQ(feed.analyser().transformsAveraged(), 0);
    EXPECT_EQ(feed.results(), ToneResults{});
    EXPECT_EQ(feed.state(), c.after);
    EXPECT_EQ(feed.analyser().sampleRate(), source.sampleRate);
    EXPECT_EQ(feed.settings().channel, source.channel);
    // A block from the new source after the change counts from zero too.
    feedBlocks(feed, source, 1);
    EXPECT_EQ(feed.framesFed(), 1024);
  }

  // A change while the figures are held drops them; the fundamental, band and averaging choices
  // keep the history (the averaging choice restarts only the averaging).
  MeasurementFeed feed;
  FeedSource source = defaults();
  feed.open(source, true);
  feedBlocks(feed, source, 20);
  feed.setSettings({ChannelMode::Right, 1000.0, Band::Full, Averaging::OneSecond});
  EXPECT_EQ(feed.settings().channel, source.channel);  // the capture's channel, not the choice
  EXPECT_EQ(feed.framesFed(), 20 * 1024);
  EXPECT_TRUE(feed.results().frequencyHz.has_value());
  feed.captureStopped();
  source.fftBits = 10;
  feed.follow(source);
  EXPECT_EQ(feed.state(), FeedState::Waiting);
  EXPECT_EQ(feed.results(), ToneResults{});
}

TEST(ToneText, RowsCaptionsAndFormatsWithAPointWhateverTheLocale) {
  // A locale with a decimal comma, if this machine has one, must not reach the figures.
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before != nullptr ? before : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");

  ToneResults r;
  r.frequencyHz = 1234.56784;
  r.levelDbfs = -12.0031;
  r.thdDb = -69.523;
  r.thdPercent = 0.033412;
  r.thdnDb = -65.0;
  r.thdnPercent = 0.0562;
  r.snrDb = 69.524;
  r.sinadDb = 65.0;
  r.sfdrDbc = 70.126;
  r.enob = 10.5049;
  r.harmonicDbc(2) = -60.014;
  r.harmonicDbc(10) = -101.5;
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"Frequency", "1234.5678 Hz"},
      {"Level", "-12.003 dBFS"},
      {"THD", "-69.52 dB (0.0334 %)"},
      {"THD+N", "-65.00 dB (0.0562 %)"},
      {"SNR", "69.52 dB"},
      {"SINAD", "65.00 dB"},
      {"SFDR", "70.13 dBc"},
      {"ENOB", "10.50 bits"},
      {"H2", "-60.01 dBc"},
      {"H3", kNoFigure},
      {"H4", kNoFigure},
      {"H5", kNoFigure},
      {"H6", kNoFigure},
      {"H7", kNoFigure},
      {"H8", kNoFigure},
      {"H9", kNoFigure},
      {"H10", "-101.50 dBc"},
  };
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFigureRows));
  std::string table;
  for (int row = 0; row < kFigureRows; ++row) {
    EXPECT_STREQ(figureCaptions()[row], rows[row].first);
    EXPECT_EQ(figureText(r, row), rows[row].second) << rows[row].first;
    table += std::string(rows[row].first) + "\t" + rows[row].second + "\n";
  }
  EXPECT_EQ(figuresTable(r), table);
  // No tone: every row a dash; a missing percentage takes its dB figure with it.
  for (int row = 0; row < kFigureRows; ++row) EXPECT_EQ(figureText({}, row), kNoFigure);
  ToneResults half;
  half.thdDb = -40.0;
  EXPECT_EQ(figureText(half, 2), kNoFigure);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace kestrel::measure
