// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's surfaces look like on the screen: every device pixel of them painted at any
// scale factor, and the face colour followed when the desktop's palette changes.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>

#include "window_rig.h"

namespace kestrel {
namespace {

using testing::inputs;
using testing::WindowRig;

constexpr QRgb kUnpainted = 0xffff00ffu;  // a colour no part of the window uses

QRect placeIn(QWidget& window, QWidget& control) {
  return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

// The window as it is painted onto a picture that starts in kUnpainted, at the window's
// device-pixel ratio: an opaque control that leaves a device pixel out shows there.
QImage renderedOverUnpainted(QWidget& window) {
  QImage picture(window.grab().size(), QImage::Format_RGB32);
  picture.setDevicePixelRatio(window.devicePixelRatio());
  picture.fill(kUnpainted);
  window.render(&picture);
  return picture;
}

// At every scale factor (this test runs at 1, 1.25, 1.5 and 2) and at client sizes that put the
// controls' edges on whole, quarter and half device pixels, every device pixel of the window is
// painted, and no black line runs under the frequency ruler.
TEST(WindowPixels, EveryDevicePixelIsPaintedAtAnyScale) {
  WindowRig rig(inputs({"Line in"}, sim::sines({{1000.0, 12000.0}})));
  app::TForm1& w = rig.w();
  const qreal ratio = w.devicePixelRatio();
  w.StartButton->click();
  for (const QSize client :
       {QSize(1020, 519), QSize(1021, 520), QSize(1022, 521), QSize(1023, 522), QSize(901, 403)}) {
    SCOPED_TRACE(::testing::Message() << "client area " << client.width() << " x "
                                      << client.height() << " at " << ratio);
    w.setClientSize(client.width(), client.height());
    rig.deliver(2);

    const QImage picture = renderedOverUnpainted(w);
    int unpainted = 0;
    QPoint first;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != kUnpainted) continue;
        if (unpainted++ == 0) first = {x, y};
      }
    }
    const QWidget* owner =
        w.childAt(static_cast<int>(first.x() / ratio), static_cast<int>(first.y() / ratio));
    EXPECT_EQ(unpainted, 0) << "the first at device pixel " << first.x() << "," << first.y()
                            << " in " << (owner ? owner->objectName().toStdString() : "?");

    // On the screen: the device row at the ruler's logical bottom edge (its last, fractional
    // row where it has one, else the group box's face under it) holds no black line.
    const QImage shown = w.grab().toImage();
    const QRect ruler = placeIn(w, *w.Image2);
    const int row = static_cast<int>((ruler.bottom() + 1) * ratio);
    int black = 0;
    for (int x = static_cast<int>(ruler.left() * ratio); x < (ruler.right() + 1) * ratio - 1; ++x) {
      black += shown.pixel(x, row) == qRgb(0, 0, 0);
    }
    EXPECT_EQ(black, 0) << "device row " << row << " under the ruler";
  }
}

// The desktop switches to a dark palette while a block has lit the left lamp: the unlit lamp and
// the level bars' surrounds take the new face colour at once, the lit lamp stays lit, and the
// bars keep their levels; back to the light palette, back to the light face.
TEST(WindowPalette, ADarkPaletteReachesTheLampsAndTheBarsSurrounds) {
  WindowRig rig(inputs({"Line in"}, sim::stereo(sim::square(1000), sim::silence())));
  app::TForm1& w = rig.w();
  w.StartButton->click();
  rig.deliver(3);
  const QPalette light = QApplication::palette();
  ASSERT_EQ(w.ClipL->colour(), kClipLit);

  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(48, 48, 48));
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  struct Expected {
    const char* what;
    QPalette palette;
    QRgb face;
  };
  for (const Expected& e : {Expected{"dark", dark, qRgb(53, 53, 53)},
                            Expected{"light again", light, light.color(QPalette::Button).rgb()}}) {
    SCOPED_TRACE(e.what);
    QApplication::setPalette(e.palette);
    rig.pump();
    EXPECT_EQ(w.view().buttonFace(), e.face);
    EXPECT_EQ(w.ClipL->colour(), kClipLit);
    EXPECT_EQ(w.ClipR->colour(), e.face);

    const QImage shown = w.grab().toImage();
    const qreal ratio = w.devicePixelRatio();
    auto at = [&](QWidget& control, int x, int y) {
      return shown.pixel((placeIn(w, control).topLeft() + QPoint(x, y)) * ratio) | 0xff000000u;
    };
    EXPECT_EQ(at(*w.ClipR, 20, 4), e.face);
    EXPECT_EQ(at(*w.ClipL, 20, 4), kClipLit);
    for (QWidget* bar : {static_cast<QWidget*>(w.BarGraphL), static_cast<QWidget*>(w.BarGraphR)}) {
      EXPECT_EQ(at(*bar, 0, 0), e.face);
      EXPECT_EQ(at(*bar, kLevelBarWidth - 1, kLevelBarHeight - 1), e.face);
      EXPECT_EQ(at(*bar, 100, kLevelBarHeight - 2), e.face);
    }
    EXPECT_EQ(at(*w.BarGraphL, 100, 4), qRgb(0, 208, 96));  // the square's level
    EXPECT_EQ(at(*w.BarGraphR, 100, 4), qRgb(0, 0, 0));     // silence
  }
}

}  // namespace
}  // namespace kestrel
