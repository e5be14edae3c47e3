// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the desktop's face colour while the window runs: a switch between light and dark
// palettes reaches what the view draws in it (the unlit clip lamps, the level bars' surrounds).
#pragma once

#include <QObject>
#include <functional>

#include "display/surface.h"

class QWidget;

namespace kestrel::app {

class FaceColourFollower final : public QObject {
  Q_OBJECT
 public:
  // Calls changed with the face colour for controls (the palette's button colour) whenever
  // window's palette changes: a new application palette or desktop theme reaches every window
  // as a palette change once it is resolved. Owned by window.
  FaceColourFollower(QWidget& window, std::function<void(Rgb)> changed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void(Rgb)> changed_;
};

}  // namespace kestrel::app
