// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor readout and the markers' line over the plot, and the plot's clicks and arrow keys.
#include "app/plot_readouts.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "view/view.h"

namespace kestrel::app {

namespace {

// A small label in the tooltip's colours, which the pointer passes through.
QLabel* overlay(QWidget* plot, const char* name, const char* accessibleName) {
  auto* label = new QLabel(plot);
  label->setObjectName(name);
  label->setAccessibleName(accessibleName);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::ToolTipBase);
  label->setForegroundRole(QPalette::ToolTipText);
  label->setFrameShape(QFrame::Box);
  label->setMargin(2);
  label->setTextFormat(Qt::PlainText);
  label->hide();
  return label;
}

// Sets the text and its description, which carries it to a screen reader; false when both were
// so already.
bool show(QLabel* label, const QString& text) {
  if (label->text() == text && label->isVisible() == !text.isEmpty()) return false;
  label->setText(text);
  label->setAccessibleDescription(text);
  label->adjustSize();
  label->setVisible(!text.isEmpty());
  return true;
}

}  // namespace

PlotReadouts::PlotReadouts(View& view, QWidget* plot, std::function<void()> afterMarkers)
    : QObject(plot),
      view_(view),
      plot_(plot),
      afterMarkers_(std::move(afterMarkers)),
      readout_(overlay(plot, "CursorReadout", "Cursor readout")),
      markers_(overlay(plot, "MarkersLine", "Markers")),
      timer_(new QTimer(this)) {
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &PlotReadouts::refresh);
  plot->setMouseTracking(true);
  // A click on the plot gives it the keys that move a marker; Tab never stops there.
  plot->setFocusPolicy(Qt::ClickFocus);
  plot->installEventFilter(this);
}

void PlotReadouts::setCursorReadout(bool on) {
  readoutOn_ = on;
  refresh();
  keepTimer();
}

void PlotReadouts::markersChanged() {
  refresh();
  keepTimer();
}

bool PlotReadouts::refreshing() const {
  return timer_->isActive();
}

void PlotReadouts::keepTimer() {
  // Runs only while a label has something to follow.
  // (The peak marker appears with a block, without a command.)
  const bool wanted = (readoutOn_ && pointerInside_) || view_.hasMarkers() || view_.peakMarker();
  if (wanted && !timer_->isActive()) timer_->start();
  if (!wanted) timer_->stop();
}

void PlotReadouts::refresh() {
  const bool reading = readoutOn_ && pointerInside_;
  const QString text =
      reading ? QString::fromStdString(view_.cursorReading(pointer_.x(), pointer_.y())) : QString();
  show(readout_, text);
  if (readout_->isVisible()) placeReadout();
  if (show(markers_, QString::fromStdString(view_.markersLine()))) {
    markers_->move(0, 0);
    markers_->raise();
  }
  keepTimer();  // markers cleared by another command leave nothing to follow
}

void PlotReadouts::placeReadout() {
  // Below right of the pointer, flipped to stay on the plot.
  const QSize size = readout_->size();
  int x = pointer_.x() + 16;
  int y = pointer_.y() + 16;
  if (x + size.width() > plot_->width()) x = pointer_.x() - 8 - size.width();
  if (y + size.height() > plot_->height()) y = pointer_.y() - 8 - size.height();
  readout_->move(std::max(x, 0), std::max(y, 0));
  readout_->raise();
}

bool PlotReadouts::eventFilter(QObject* watched, QEvent* event) {
  if (watched != plot_) return false;
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove: {
      // The labels follow at the timer's pace, not at every move.
      if (event->type() == QEvent::MouseMove) {
        pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      } else {
        pointer_ = plot_->mapFromGlobal(QCursor::pos());
      }
      const bool entered = !pointerInside_;
      pointerInside_ = true;
      if (entered) refresh();
      keepTimer();
      break;
    }
    case QEvent::Leave:
      pointerInside_ = false;
      refresh();
      keepTimer();
      break;
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const int index = (mouse->modifiers() & Qt::ShiftModifier) ? 1 : 0;
      view_.placeMarker(index, mouse->position().toPoint().x());
      afterMarkers_();
      markersChanged();
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Left && key != Qt::Key_Right) break;
      view_.moveMarker(key == Qt::Key_Left ? -1 : +1);
      afterMarkers_();
      markersChanged();
      return true;
    }
    case QEvent::Resize:
      if (markers_->isVisible()) markers_->move(0, 0);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace kestrel::app
