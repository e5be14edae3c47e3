// The device list's events, the clip lamp and the client area.
#include "app/controls.h"

#include <QPainter>
#include <QResizeEvent>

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

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized(event->size().width(), event->size().height());
}

}  // namespace kestrel::app
