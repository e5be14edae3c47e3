// SPDX-License-Identifier: GPL-3.0-or-later
// The device list's events, the clip lamp and the client area.
#include "app/controls.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

namespace kestrel::app {

void DeviceCombo::showPopup() {
  emit droppingDown();
  QComboBox::showPopup();
}

void DeviceCombo::focusInEvent(QFocusEvent* event) {
  // Entering is the focus coming from another control. The focus that comes back as the list's
  // own drop-down (or a menu) closes, or as the window is activated again, enters nothing: a
  // rebuild then would lose the item just chosen.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) emit entered();
  QComboBox::focusInEvent(event);
}

ColourPanel::ColourPanel(Rgb colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourPanel::setColour(Rgb colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void ColourPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor::fromRgb(colour_));
}

QRect FramedGroupBox::titleRect() const {
  const QFontMetrics metrics = fontMetrics();
  // The title starts 8 px in, with a little space either side that the line leaves open.
  const int width = metrics.horizontalAdvance(title()) + 4;
  return {6, 0, width, metrics.height()};
}

QRect FramedGroupBox::frameRect() const {
  const int top = title().isEmpty() ? 0 : titleRect().center().y();
  return rect().adjusted(0, top, 0, 0);
}

void FramedGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect title = titleRect();
  // An etched line in the palette's shades. A style's own group-box frame is not used: some
  // (Fusion) place its top line below the title whatever rectangle they are given.
  painter.save();
  painter.setClipRegion(QRegion(rect()).subtracted(title));  // the line stops either side of it
  qDrawShadeRect(&painter, frameRect(), palette(), true, 1, 0);
  painter.restore();
  style()->drawItemText(&painter, title.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        palette(), isEnabled(), this->title(), QPalette::WindowText);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized(event->size().width(), event->size().height());
}

}  // namespace kestrel::app
