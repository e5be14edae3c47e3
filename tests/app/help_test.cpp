// SPDX-License-Identifier: GPL-3.0-or-later
// About and Release notes: their boxes (caption, no icon, one OK, modal to the application) and
// the shape of their texts, the quoted lines exactly.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <sstream>

#include "app/help_texts.h"
#include "app/qt_message_boxes.h"
#include "app/text_box.h"
#include "diagnostics/scripted_process_starter.h"
#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(HelpTexts, AboutIsTheHeadingWhatItDoesAndThePage) {
  const std::vector<std::string> about = lines(app::aboutText());
  const std::vector<std::string> expected = {
      "Kestrel v3.8",
      "",
      "Samples an audio input stream in 16-bit stereo,",
      "then uses a Fast Fourier Transform to yield the spectral analysis in real-time.",
      "",
      "See also",
      "   " + std::string(app::kProjectPage),
  };
  EXPECT_EQ(about, expected);
}

TEST(HelpTexts, ReleaseNotesHaveTheirShape) {
  const std::vector<std::string> notes = lines(app::releaseNotesText());
  ASSERT_GT(notes.size(), 40u);
  EXPECT_EQ(notes[0], "Kestrel v3.8");
  EXPECT_EQ(notes[1], "");
  EXPECT_EQ(notes[2],
            "Samples an audio input stream in 16-bit stereo, then uses a Fast Fourier Transform "
            "to yield the spectral");
  EXPECT_EQ(notes[3], " analysis in real time.");
  EXPECT_EQ(notes[4], "");
  // Six releases, newest first: a heading, one to four lines each beginning with one space, an
  // empty line.
  std::size_t i = 5;
  for (int release = 0; release < 6; ++release) {
    SCOPED_TRACE(release);
    ASSERT_LT(i, notes.size());
    EXPECT_EQ(notes[i].rfind("v3.", 0), 0u) << notes[i];
    int body = 0;
    for (++i; i < notes.size() && !notes[i].empty(); ++i) {
      EXPECT_EQ(notes[i][0], ' ');
      body += notes[i][1] != ' ';
    }
    EXPECT_GE(body, 1);
    EXPECT_LE(body, 4);
    ++i;
  }
  const std::vector<std::string> technical = {
      "Technical info:",
      " Peak-level bargraph shows the difference between the most positive-going and most",
      "  negative-going peak in a sound sample. 'Clip' indicates onset of ADC clipping, ie",
      "  sample values of +32767 or -32768 being present.",
      "",
      " The vertical amplitude scale runs to 32768. For the linear scales, each small tick "
      "represents",
      "  1024, i.e. 1/32nd of full-scale. Large ticks represent 4096, i.e. 1/8th of full-scale.",
      "  Note that it is numerically only possible for one frequency to reach full-scale without "
      "clipping",
      "  if no other frequency components are present.",
      "",
      " Spectrum obtained using a 1024, 2048 or 4096-sample FFT with a Hanning (raised cosine) "
      "window-function.",
      "",
      "",
      "Known bugs/limitations:",
  };
  ASSERT_LE(i + technical.size(), notes.size());
  EXPECT_EQ(std::vector<std::string>(notes.begin() + static_cast<long>(i),
                                     notes.begin() + static_cast<long>(i + technical.size())),
            technical);
  i += technical.size();
  int items = 0;
  for (; i < notes.size() && !notes[i].empty(); ++i) {
    if (notes[i].rfind(" * ", 0) == 0) {
      ++items;
    } else {
      EXPECT_EQ(notes[i].rfind("   ", 0), 0u) << notes[i];
    }
  }
  EXPECT_EQ(items, 3);
  ASSERT_EQ(notes.size(), i + 3);
  EXPECT_EQ(notes[i + 1], "See also");
  EXPECT_EQ(notes[i + 2], "   " + std::string(app::kProjectPage));
}

// The real boxes: the caption, the text with its own line breaks (nothing re-wrapped), no icon,
// one OK button, modal to the whole application.
TEST(HelpTexts, TheBoxesHaveACaptionNoIconAndOneButton) {
  sim::SimulatedDriver driver(inputs({"Line in"}));
  app::QtMessageBoxes boxes;
  ScriptedProcessStarter starter;
  app::TForm1 w(driver, boxes, starter);
  boxes.setWindow(&w);
  w.show();
  for (QAction* item : {w.About1, w.Releasenotes1}) {
    QString title, text;
    int buttons = 0, icons = 0;
    bool wraps = true;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<app::TextBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->textView()->toPlainText();
      wraps = box->textView()->lineWrapMode() != QPlainTextEdit::NoWrap;
      buttons = static_cast<int>(box->buttons()->buttons().size());
      // No icon: nothing beside the text and the button (a QLabel would hold an icon's pixmap).
      icons = static_cast<int>(box->findChildren<QLabel*>().size());
      modality = box->windowModality();
      box->buttons()->button(QDialogButtonBox::Ok)->click();
    });
    item->trigger();
    const bool about = item == w.About1;
    EXPECT_EQ(title, about ? "About Kestrel" : "Release Notes - Kestrel");
    EXPECT_EQ(text.toStdString(), about ? app::aboutText() : app::releaseNotesText());
    EXPECT_FALSE(wraps);
    EXPECT_EQ(icons, 0);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
  }
  w.close();
}

// On a small screen (run with a 1024 x 600 offscreen screen; skipped on a larger one) the release
// notes' box fits the screen's free area, its OK button inside it, and the text scrolls.
TEST(SmallScreen, TheReleaseNotesFitAndScroll) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  if (free.height() > 700) GTEST_SKIP() << "screen height " << free.height();
  sim::SimulatedDriver driver(inputs({"Line in"}));
  app::QtMessageBoxes boxes;
  ScriptedProcessStarter starter;
  app::TForm1 w(driver, boxes, starter);
  boxes.setWindow(&w);
  w.show();
  for (QAction* item : {w.Releasenotes1, w.About1}) {
    QSize size;
    QRect button;
    int scrollRange = -1;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<app::TextBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      size = box->frameGeometry().size();
      QAbstractButton* ok = box->buttons()->button(QDialogButtonBox::Ok);
      button = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
      scrollRange = box->textView()->verticalScrollBar()->maximum();
      ok->click();
    });
    item->trigger();
    EXPECT_LE(size.height(), free.height());
    EXPECT_LE(size.width(), free.width());
    EXPECT_GE(button.top(), 0);
    EXPECT_LE(button.bottom(), size.height());
    if (item == w.Releasenotes1) {
      EXPECT_GT(scrollRange, 0) << "the notes are longer than 600 px: they scroll";
    } else {
      EXPECT_EQ(scrollRange, 0) << "the About text fits";
    }
  }
  w.close();
}

// At twice the density the frames still hold their controls. (Run with QT_SCALE_FACTOR=2.)
TEST(WindowScaled, ControlsLieInsideTheirGroupFrames) {
  WindowRig rig(inputs({"Line in"}));
  app::TForm1& w = rig.w();
  if (w.devicePixelRatio() < 2) GTEST_SKIP() << "device-pixel ratio " << w.devicePixelRatio();
  for (app::FramedGroupBox* g : {w.GroupBox4, w.GroupBox1, w.GroupBox2}) {
    const double line = testing::drawnTopLine(g);  // as drawn at this density
    for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow() || !child->isVisible()) continue;
      EXPECT_GT(child->geometry().intersected(g->rect()).top(), line)
          << child->objectName().toStdString();
    }
  }
}

// At a device-pixel ratio of 2 every surface pixel becomes a 2 x 2 block of the same colour:
// crisp, never blurred. (Run with QT_SCALE_FACTOR=2; skipped at ratio 1.)
TEST(WindowScaled, SurfacesStayCrispAtTwiceTheDensity) {
  WindowRig rig(inputs({"Line in"}, sim::sines({{1000.0, 12000.0}, {6000.0, 5000.0}})));
  app::TForm1& w = rig.w();
  if (w.devicePixelRatio() < 2) GTEST_SKIP() << "device-pixel ratio " << w.devicePixelRatio();
  w.StartButton->click();
  rig.deliver(4);
  const QImage shown = w.Panel1->grab().toImage();
  ASSERT_EQ(shown.width(), 2 * w.Panel1->width());
  const Surface& plot = w.view().plot();
  int mismatched = 0;
  for (int y = 0; y < plot.height(); ++y)
    for (int x = 0; x < plot.width(); ++x)
      for (int d = 0; d < 4; ++d)
        mismatched += (shown.pixel(2 * x + d % 2, 2 * y + d / 2) & 0xffffffu) !=
                      (plot.pixel(x, y) & 0xffffffu);
  EXPECT_EQ(mismatched, 0);
}

}  // namespace
}  // namespace kestrel
