// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a surface in a widget.
#include "app/surface_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace kestrel::app {

namespace {
constexpr int kSliceRows = 64;
}  // namespace

SurfaceWidget::SurfaceWidget(const Surface& surface, TakeChanges takeChanges, QWidget* parent)
    : QWidget(parent), surface_(surface), takeChanges_(std::move(takeChanges)) {
  // Every pixel is painted by paintEvent: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

SurfaceWidget::SurfaceWidget(Surface& surface, QWidget* parent)
    : SurfaceWidget(
          surface, [&surface] { return surface.takeChangedParts(); }, parent) {}

const QImage& SurfaceWidget::image() {
  const auto* pixels = reinterpret_cast<const uchar*>(surface_.pixels());
  if (image_.constBits() != pixels || image_.width() != surface_.width() ||
      image_.height() != surface_.height()) {
    // Wraps the surface's memory: 0xffRRGGBB rows are Qt's RGB32 layout.
    image_ = QImage(pixels, surface_.width(), surface_.height(),
                    static_cast<qsizetype>(surface_.bytesPerLine()), QImage::Format_RGB32);
  }
  return image_;
}

QRect SurfaceWidget::updateChanged() {
  QRect all;
  for (const Rect& part : takeChanges_()) {
    const QRect rect = QRect(part.left, part.top, part.width(), part.height()) & this->rect();
    if (rect.isEmpty()) continue;
    update(rect);
    all |= rect;
  }
  return all;
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // One surface pixel per logical pixel; at a device-pixel ratio above 1 each becomes a block of
  // device pixels, never a blurred one.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage& picture = image();
  // Only the rectangles asked for, not their bounding box: a block changes a few strips.
  for (const QRect& wanted : event->region()) {
    // At a fractional device-pixel ratio the control's last device row or column may be one
    // whose centre lies on its logical edge (at 1.25, an edge at x.5 device pixels): Qt leaves it
    // to this control, which paints all its pixels, yet neither a picture nor a fill drawn onto
    // whole logical pixels reaches it, and it would keep what was there before (black at first).
    // So the last logical row and column are first filled with the face colour a pixel past the
    // edge, which covers it whatever the rounding, and the picture is drawn over them.
    QRect reach = wanted;
    if (wanted.right() == rect().right()) reach.setRight(reach.right() + 1);
    if (wanted.bottom() == rect().bottom()) reach.setBottom(reach.bottom() + 1);
    for (const QRect& edge : {reach & QRect(0, height() - 1, width() + 1, 2),
                              reach & QRect(width() - 1, 0, 2, height() + 1)}) {
      if (!edge.isEmpty()) painter.fillRect(edge, palette().color(QPalette::Window));
    }
    const QRect shown = wanted & picture.rect();
    // In slices of at most kSliceRows rows: Qt hands a taller copy to its thread pool, whose
    // hand-over costs far more than copying a strip of the plot on this thread.
    for (int top = shown.top(); top <= shown.bottom(); top += kSliceRows) {
      const QRect slice(shown.left(), top, shown.width(),
                        std::min(kSliceRows, shown.bottom() + 1 - top));
      painter.drawImage(slice.topLeft(), picture, slice);
    }
    // Below or right of the surface (a ruler shorter than a very tall window): the face colour.
    if (shown != wanted) {
      for (const QRect& r : QRegion(wanted) - QRegion(shown)) {
        painter.fillRect(r, palette().color(QPalette::Window));
      }
    }
  }
}

}  // namespace kestrel::app
