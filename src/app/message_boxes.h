// The window's message boxes as requests, shown through a small interface: a real one that runs
// a modal QMessageBox (blocks keep being handled and drawn behind it), and a test one that
// records what was asked and answers at once.
#pragma once

#include <string>

namespace kestrel::app {

enum class BoxIcon { None, Information, Exclamation };

// Who the box belongs to: the application (modal to all its windows, its own caption) or the
// main window (owned by it; an empty caption leaves the desktop's default title).
enum class BoxOwner { Application, Window };

struct MessageBox {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  BoxOwner owner = BoxOwner::Application;
  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box with a single OK button and returns when it is closed.
  virtual void show(const MessageBox& box) = 0;
  // While a box shown by show() is open: gives it this text, caption and icon instead and
  // returns true; false when none is open.
  virtual bool replaceOpen(const MessageBox& box) = 0;
};

}  // namespace kestrel::app
