// SPDX-License-Identifier: GPL-3.0-or-later
// Small controls the window needs beyond Qt's own: the device list that reports focus entry and
// opening, the clip lamp, and the client area that reports its size.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

#include "display/surface.h"

namespace kestrel::app {

// A drop-down list (no free text) that tells when it receives the keyboard focus and when its
// list is about to open, so it can be rebuilt first.
class DeviceCombo final : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;

 signals:
  void entered();
  void droppingDown();

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// A flat panel of one colour.
class ColourPanel final : public QWidget {
  Q_OBJECT
 public:
  ColourPanel(Rgb colour, QWidget* parent);
  Rgb colour() const { return colour_; }
  // Repaints only when the colour changes.
  void setColour(Rgb colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Rgb colour_;
};

// A group box framed as the layout expects: the frame's top line runs through the middle of the
// title (the title breaks it), so the controls placed 16 px down lie inside the frame whatever the
// desktop's style, which may draw the line below the title instead.
class FramedGroupBox final : public QGroupBox {
  Q_OBJECT
 public:
  using QGroupBox::QGroupBox;
  // The frame's outer rectangle, in the box's own coordinates: its top is the top line.
  QRect frameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the title is drawn.
  QRect titleRect() const;
};

// The main window's client area: the parent of the controls, which it places absolutely.
class ClientArea final : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 signals:
  void resized(int width, int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kestrel::app
