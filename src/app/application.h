// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: Kestrel's name and font, the exception display, and a clean close on
// SIGINT and SIGTERM.
#pragma once

#include <QApplication>

#include "app/message_boxes.h"

class QWidget;

namespace kestrel::app {

class Application final : public QApplication {
  Q_OBJECT
 public:
  // Names the application "Kestrel" and gives it its interface font: Liberation Sans at 8 points
  // (metric-compatible with the font the layout was made for), the desktop's sans-serif where
  // it is missing.
  Application(int& argc, char** argv);
  ~Application() override;

  // Boxes for exceptions that escape an event handler; set once the window exists.
  void setMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  // Closes window (which ends a running capture first) on SIGINT or SIGTERM.
  void closeOnTerminationSignals(QWidget* window);

  // An exception that escapes an event handler is shown with its text (a non-standard one with
  // an empty text), then the application quits with status 0.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void showException(const std::string& text);

  MessageBoxes* boxes_ = nullptr;
  bool failed_ = false;
};

}  // namespace kestrel::app
