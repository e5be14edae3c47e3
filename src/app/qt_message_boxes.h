// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: QMessageBox with one OK button, run modally in its own event loop.
#pragma once

#include <QPointer>
#include <vector>

#include "app/message_boxes.h"

class QMessageBox;
class QWidget;

namespace kestrel::app {

class QtMessageBoxes final : public MessageBoxes {
 public:
  // Boxes owned by the window get window as their parent.
  void setWindow(QWidget* window) { window_ = window; }

  void show(const MessageBox& box) override;
  bool replaceOpen(const MessageBox& box) override;

 private:
  QPointer<QWidget> window_;
  std::vector<QPointer<QMessageBox>> open_;  // innermost last
};

}  // namespace kestrel::app
