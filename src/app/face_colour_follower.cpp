// SPDX-License-Identifier: GPL-3.0-or-later
// Following the desktop's face colour.
#include "app/face_colour_follower.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <utility>

namespace kestrel::app {

FaceColourFollower::FaceColourFollower(QWidget& window, std::function<void(Rgb)> changed)
    : QObject(&window), window_(window), changed_(std::move(changed)) {
  window.installEventFilter(this);
}

bool FaceColourFollower::eventFilter(QObject* watched, QEvent* event) {
  // ApplicationPaletteChange and ThemeChange arrive before the window's palette is resolved
  // again; the PaletteChange that follows carries the new colours.
  if (watched == &window_ && event->type() == QEvent::PaletteChange) {
    changed_(window_.palette().color(QPalette::Button).rgb());
  }
  return false;
}

}  // namespace kestrel::app
