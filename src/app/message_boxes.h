// SPDX-License-Identifier: GPL-3.0-or-later
// The window's message boxes, shown through a small interface: a real one that runs a modal
// QMessageBox (blocks keep being handled and drawn behind it), and a test one that records what
// was asked and answers at once. Which box a failure gets is decided in view/notices.h.
#pragma once

#include "view/message.h"

namespace kestrel::app {

using kestrel::BoxIcon;
using kestrel::BoxOwner;
using kestrel::MessageBox;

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
