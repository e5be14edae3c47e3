// SPDX-License-Identifier: GPL-3.0-or-later
// A message box as a request: what it says, its title and icon, and whom it belongs to. The window
// shows it; the rules that decide which box a failure gets live beside it, without Qt.
#pragma once

#include <string>

namespace kestrel {

enum class BoxIcon { None, Information, Exclamation };

// Who the box belongs to: the application (modal to all its windows, its own caption) or the
// main window (owned by it; an empty caption leaves the desktop's default title).
enum class BoxOwner { Application, Window };

struct MessageBox {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  BoxOwner owner = BoxOwner::Application;
  // The text keeps its own line breaks (nothing re-wrapped) and scrolls when it is taller than
  // the screen: the About text and the release notes.
  bool preformatted = false;
  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

}  // namespace kestrel
