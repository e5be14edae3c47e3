// SPDX-License-Identifier: GPL-3.0-or-later
// The Measure menu's traces in the window: peak hold, freeze, the reference traces, and saving
// spectra, references and pictures through the window's own commands.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "capture/sample_source.h"
#include "display/png/png_file.h"
#include "display/traces_overlay.h"
#include "export/spectrum_csv.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

// A tone whose frequency and amplitude the test changes between buffers.
struct MovingTone final : SampleSource {
  SourcePtr tone = sim::sine(1000.0, 12000.0);
  void set(double hz, double amplitude) { tone = sim::sine(hz, amplitude); }
  void render(std::int16_t* interleaved, std::int32_t frames, std::int32_t sampleRate) override {
    tone->render(interleaved, frames, sampleRate);
  }
};

// Answers the file dialogs at once with the names a test gives.
struct FixedDialogs final : app::FileDialogs {
  std::string saveAs;
  std::string open;
  std::optional<std::string> saveFileName(const std::string&, const std::string&,
                                          const std::string&) override {
    return saveAs;
  }
  std::optional<std::string> openFileName(const std::string&, const std::string&) override {
    return open;
  }
};

std::vector<std::uint32_t> pixelsOf(const Surface& s) {
  return {s.pixels(), s.pixels() + static_cast<std::ptrdiff_t>(s.width()) * s.height()};
}

// The topmost row of colour in columns x - 2 .. x + 2 of the plot, or the height when none.
std::int32_t topOf(const Surface& plot, Rgb colour, std::int32_t x) {
  for (std::int32_t y = 0; y < plot.height(); ++y) {
    for (std::int32_t c = std::max(x - 2, 0); c <= std::min(x + 2, plot.width() - 1); ++c) {
      if (plot.pixel(c, y) == colour) return y;
    }
  }
  return plot.height();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TraceRig {
  TraceRig() : tone(std::make_shared<MovingTone>()), rig(inputs({"Line in"}, tone)) {
    rig.w().setFileDialogs(&dialogs);
    rig.w().StartButton->click();
    WindowRig::pump();
  }
  app::TForm1& w() { return rig.w(); }
  const Surface& plot() { return rig.w().view().plot(); }
  std::int32_t x(double hz) { return xOfFrequency(hz, rig.w().view().settings()); }
  // High on the plot: a tone's peak, not the noise under it.
  bool high(Rgb colour, double hz) { return topOf(plot(), colour, x(hz)) < plot().height() / 2; }

  std::shared_ptr<MovingTone> tone;
  WindowRig rig;
  FixedDialogs dialogs;
};

// A tone that moves leaves the hold at every place it passed; Reset hold keeps only where it is
// now; a change of FFT size starts the hold again.
TEST(PeakHold, KeepsEveryPlaceATonePassedUntilReset) {
  TraceRig t;
  t.w().PeakHold1->trigger();
  EXPECT_TRUE(t.w().PeakHold1->isChecked());
  for (const double hz : {1000.0, 3000.0, 5000.0}) {
    t.tone->set(hz, 12000.0);
    t.rig.deliver(3);
  }
  for (const double hz : {1000.0, 3000.0, 5000.0}) EXPECT_TRUE(t.high(kHoldColour, hz)) << hz;
  EXPECT_FALSE(t.high(kHoldColour, 8000.0));

  t.w().ResetHold1->trigger();
  t.rig.deliver(3);
  EXPECT_FALSE(t.high(kHoldColour, 1000.0));
  EXPECT_TRUE(t.high(kHoldColour, 5000.0));

  t.tone->set(2000.0, 12000.0);
  t.rig.deliver(3);
  t.w().N10241->trigger();
  t.tone->set(7000.0, 12000.0);
  t.rig.deliver(6);
  EXPECT_EQ(t.w().view().settings().fftBits, 10);
  EXPECT_FALSE(t.high(kHoldColour, 2000.0));
  EXPECT_TRUE(t.high(kHoldColour, 7000.0));

  // Off: the next block leaves none of it.
  t.w().PeakHold1->trigger();
  t.rig.deliver(1);
  EXPECT_EQ(topOf(t.plot(), kHoldColour, t.x(7000.0)), t.plot().height());
}

// Frozen, blocks move the bars but not the plot; a scale change and back, or a resize and back,
// draws the frozen spectrum again exactly; an FFT-size change ends the freeze.
TEST(Freeze, KeepsThePlotWhileTheBarsMove) {
  TraceRig t;
  t.w().N100dBlogarithmic1->trigger();
  t.rig.deliver(3);
  t.w().Freeze1->trigger();
  EXPECT_TRUE(t.w().Freeze1->isChecked());
  EXPECT_NE(t.w().Freeze1->shortcut().toString(), QString());
  const std::vector<std::uint32_t> frozen = pixelsOf(t.plot());
  const std::vector<std::uint32_t> bar = pixelsOf(t.w().view().barLeft());

  t.tone->set(5000.0, 1000.0);
  t.rig.deliver(3);
  EXPECT_EQ(pixelsOf(t.plot()), frozen);
  EXPECT_NE(pixelsOf(t.w().view().barLeft()), bar);

  t.w().x1linear1->trigger();
  EXPECT_NE(pixelsOf(t.plot()), frozen);
  t.w().N100dBlogarithmic1->trigger();
  EXPECT_EQ(pixelsOf(t.plot()), frozen);

  const QSize client = t.w().client->size();
  t.w().setClientSize(client.width() + 100, client.height() + 60);
  EXPECT_TRUE(t.high(kBlack, 1000.0));
  EXPECT_FALSE(t.high(kBlack, 5000.0));
  t.w().setClientSize(client.width(), client.height());
  EXPECT_EQ(pixelsOf(t.plot()), frozen);

  t.w().N10241->trigger();
  EXPECT_FALSE(t.w().Freeze1->isChecked());
  EXPECT_FALSE(t.w().view().frozen());
  t.rig.deliver(6);
  EXPECT_TRUE(t.high(kBlack, 5000.0));
  EXPECT_NE(pixelsOf(t.plot()), frozen);
}

// A reference lies at its frequencies whatever the FFT size now; stored during the average's
// warm-up it is the current block, not silence.
TEST(References, LieAtTheirFrequenciesAcrossFftSizes) {
  TraceRig t;
  t.w().SpectrographAve1->trigger();
  t.tone->set(3000.0, 12000.0);
  t.rig.deliver(2);  // the average is still warming up
  t.w().StoreA1->trigger();
  const auto& a = t.w().view().reference(ReferenceSlot::A);
  ASSERT_TRUE(a.has_value());
  ASSERT_EQ(a->levelDbfs.size(), 1024u);
  EXPECT_EQ(a->metadata.fftSize, 2048);
  EXPECT_GT(*std::max_element(a->levelDbfs.begin(), a->levelDbfs.end()), -20.0);

  t.w().ShowA1->trigger();
  // The markers' line over the plot names it.
  const auto* line = t.w().Panel1->findChild<QLabel*>("MarkersLine");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), "A: FFT 2048, Hanning (same as live)");
  t.tone->set(9000.0, 12000.0);
  t.rig.deliver(2);
  EXPECT_TRUE(t.high(kReferenceAColour, 3000.0));
  EXPECT_FALSE(t.high(kReferenceAColour, 9000.0));
  for (QAction* size : {t.w().N10241, t.w().N40961}) {
    size->trigger();
    t.rig.deliver(6);
    EXPECT_TRUE(t.high(kReferenceAColour, 3000.0)) << size->text().toStdString();
    EXPECT_FALSE(t.high(kReferenceAColour, 9000.0));
  }
  EXPECT_EQ(line->text(),
            "A: FFT 2048, Hanning (live: FFT 4096; A's noise per bin reads 3.0 dB higher than "
            "live)");
  // And at another rate, chosen while stopped.
  t.w().StartButton->click();
  t.w().N48kHz1->trigger();
  t.w().StartButton->click();
  t.rig.deliver(6);
  EXPECT_EQ(t.w().view().settings().sampleRate, 48000);
  EXPECT_TRUE(t.high(kReferenceAColour, 3000.0));
  EXPECT_FALSE(t.high(kReferenceAColour, 9000.0));
  t.w().ClearA1->trigger();
  t.rig.deliver(1);
  EXPECT_EQ(topOf(t.plot(), kReferenceAColour, t.x(3000.0)), t.plot().height());
}

// Before the first block there is nothing to store: a box says so, and the slot keeps what it
// had.
TEST(References, StoringBeforeAnyBlockSaysSoAndKeepsTheSlot) {
  WindowRig rig(inputs({"Line in"}, sim::sine(1000.0, 12000.0)));
  rig.w().StoreB1->trigger();
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text,
            "There is no spectrum to store as B yet: start a capture, or wait for its first block "
            "at this FFT size.");
  EXPECT_FALSE(rig.w().view().reference(ReferenceSlot::B).has_value());
}

// Store, save, clear and load give back the same trace; a file that is not a spectrum is refused
// with its line named, and nothing changes.
TEST(References, SaveAndLoadThroughTheWindow) {
  TraceRig t;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  t.rig.deliver(3);
  t.w().StoreB1->trigger();
  const ReferenceTrace stored = *t.w().view().reference(ReferenceSlot::B);
  t.dialogs.saveAs = (dir.path() + "/b.csv").toStdString();
  t.w().SaveReferenceB1->trigger();
  t.w().ClearB1->trigger();
  EXPECT_FALSE(t.w().view().reference(ReferenceSlot::B).has_value());
  t.dialogs.open = t.dialogs.saveAs;
  t.w().LoadReferenceB1->trigger();
  ASSERT_TRUE(t.w().view().reference(ReferenceSlot::B).has_value());
  EXPECT_EQ(*t.w().view().reference(ReferenceSlot::B), stored);
  EXPECT_TRUE(t.rig.boxes.shown.empty());

  const std::string junk = (dir.path() + "/junk.csv").toStdString();
  std::ofstream(junk) << "# kestrel: 3.91\nfrequency_hz,current_dbfs\n1,2\n";
  t.dialogs.open = junk;
  t.w().LoadReferenceB1->trigger();
  ASSERT_EQ(t.rig.boxes.shown.size(), 1u);
  EXPECT_NE(t.rig.boxes.shown[0].text.find("line "), std::string::npos)
      << t.rig.boxes.shown[0].text;
  EXPECT_EQ(*t.w().view().reference(ReferenceSlot::B), stored);

  // Save spectrum: the current block, the hold and reference B, read back as written.
  t.w().PeakHold1->trigger();
  t.rig.deliver(2);
  t.dialogs.saveAs = (dir.path() + "/spectrum.csv").toStdString();
  t.w().SaveSpectrum1->trigger();
  const Result<SpectrumTable> table = readSpectrumCsv(readAll(t.dialogs.saveAs));
  ASSERT_TRUE(table.ok()) << table.error().text;
  EXPECT_TRUE(table.value().trace(Trace::Current).has_value());
  EXPECT_TRUE(table.value().trace(Trace::Hold).has_value());
  EXPECT_FALSE(table.value().trace(Trace::Average).has_value());
  EXPECT_FALSE(table.value().trace(Trace::ReferenceA).has_value());
  EXPECT_EQ(table.value().trace(Trace::ReferenceB), stored.levelDbfs);
}

ssize_t failHalfWay(int fd, const void* data, std::size_t size) {
  if (size > 8) return ::write(fd, data, size / 2);
  errno = ENOSPC;
  return -1;
}

// A write that fails part-way shows why in a box and leaves the file that was there whole.
TEST(SaveFiles, AFailedWriteLeavesTheOldFileWhole) {
  TraceRig t;
  QTemporaryDir dir;
  t.rig.deliver(2);
  for (QAction* save : {t.w().SaveSpectrum1, t.w().SavePicture1}) {
    const std::string path = (dir.path() + "/old.file").toStdString();
    std::ofstream(path) << "what was there";
    t.dialogs.saveAs = path;
    t.w().setWriteCall(&failHalfWay);
    t.rig.boxes.shown.clear();
    save->trigger();
    ASSERT_EQ(t.rig.boxes.shown.size(), 1u) << save->text().toStdString();
    EXPECT_NE(t.rig.boxes.shown[0].text.find("No space left on device"), std::string::npos)
        << t.rig.boxes.shown[0].text;
    EXPECT_EQ(readAll(path), "what was there");

    t.w().setWriteCall(nullptr);
    save->trigger();
    EXPECT_EQ(t.rig.boxes.shown.size(), 1u);
    EXPECT_NE(readAll(path), "what was there");
  }
  // The picture is the whole window at its device-pixel ratio.
  const QImage saved(QString::fromStdString(t.dialogs.saveAs), "PNG");
  EXPECT_EQ(saved.size(), t.w().grab().size());
  // Copy picture: the same picture on the clipboard.
  QGuiApplication::clipboard()->clear();
  t.w().CopyPicture1->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), saved.size());
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            saved.convertToFormat(QImage::Format_RGB32));
}

// With hold and references never switched on, the plot is the one the window always drew.
TEST(Traces, OffChangesNothing) {
  TraceRig on;
  TraceRig off;
  on.w().PeakHold1->trigger();
  on.w().PeakHold1->trigger();
  on.w().StoreA1->trigger();  // stored, not shown
  on.rig.deliver(3);
  off.rig.deliver(3);
  EXPECT_EQ(pixelsOf(on.plot()), pixelsOf(off.plot()));
}

// kestrel-snapshot with --peak-hold and a reference shows the plot this window shows after the
// same commands and blocks.
TEST(Traces, KestrelSnapshotShowsWhatTheWindowShows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A reference taken at another FFT size: a peak at 5 kHz over a low floor.
  Settings taken;
  taken.fftBits = 10;
  SpectrumTable table;
  table.metadata = spectrumMetadata(taken);
  std::vector<double> levels;
  for (int k = 0; k < 512; ++k) {
    const double hz = static_cast<double>(k) * taken.sampleRate / 1024;
    table.frequencyHz.push_back(hz);
    levels.push_back(std::abs(hz - 5000.0) < 200.0 ? -12.0 : -70.0 - (k % 7));
  }
  table.trace(Trace::ReferenceA) = levels;
  const std::string reference = (dir.path() + "/a.csv").toStdString();
  std::ofstream(reference) << writeSpectrumCsv(table);

  const std::string surfaces = (dir.path() + "/surfaces").toStdString();
  const std::string command = std::string("'") + KESTREL_SNAPSHOT_PATH +
                              "' --self-test --rate 44100 --blocks 12 --scale 100db "
                              "--size 872x432 --peak-hold --reference-a '" +
                              reference + "' --surfaces '" + surfaces + "' --out '" +
                              dir.path().toStdString() + "/w.png' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Result<Surface> shot = readPng(surfaces + "/plot.png");
  ASSERT_TRUE(shot.ok()) << shot.error().text;

  WindowRig rig(inputs({"No input (self-test only)"}));
  FixedDialogs dialogs;
  dialogs.open = reference;
  rig.w().setFileDialogs(&dialogs);
  rig.w().setClientSize(872, 432);
  rig.w().N100dBlogarithmic1->trigger();
  rig.w().SelfTestCheckBox->setChecked(true);
  rig.w().LoadReferenceA1->trigger();
  rig.w().ShowA1->trigger();
  rig.w().PeakHold1->trigger();
  rig.w().StartButton->click();
  rig.deliver(12);
  const Surface& plot = rig.w().view().plot();
  ASSERT_EQ(shot.value().width(), plot.width());
  ASSERT_EQ(shot.value().height(), plot.height());
  int differing = 0;
  int hold = 0;
  int referenceA = 0;
  for (std::int32_t y = 0; y < plot.height(); ++y) {
    for (std::int32_t x = 0; x < plot.width(); ++x) {
      differing += plot.pixel(x, y) != shot.value().pixel(x, y);
      hold += plot.pixel(x, y) == kHoldColour;
      referenceA += plot.pixel(x, y) == kReferenceAColour;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(hold, 100);
  EXPECT_GT(referenceA, 100);
}

}  // namespace
}  // namespace kestrel
