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
