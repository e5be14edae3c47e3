// SPDX-License-Identifier: GPL-3.0-or-later
// A control that shows a surface of the view 1:1 in logical pixels: the top-left part of the
// surface that fits the control, and the window's face colour where the surface ends. It paints
// straight from the surface's memory (no copy per block) and only the rectangle asked for.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <span>

#include "display/surface.h"

namespace kestrel::app {

class SurfaceWidget final : public QWidget {
  Q_OBJECT
 public:
  // What changed on the surface since it was last asked (Surface::takeChangedParts).
  using TakeChanges = std::function<std::span<const Rect>()>;

  // Shows a surface that its owner paints; takeChanges asks the owner what changed.
  SurfaceWidget(const Surface& surface, TakeChanges takeChanges, QWidget* parent);
  // Shows a surface whose changes it takes from the surface itself.
  SurfaceWidget(Surface& surface, QWidget* parent);

  // Repaints what the surface reports as changed since it was last asked, where the control
  // shows it. Returns the bounding box of what it asked for.
  QRect updateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& image();

  const Surface& surface_;
  TakeChanges takeChanges_;
  QImage image_;  // over the surface's pixels; remade when the surface is resized
};

}  // namespace kestrel::app
