// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar as one table: each menu and each of its items once, with the member that keeps
// it, its object name, caption, handler and what it does (a setting's value, a check item, or a
// plain command). The window builds its menus, their marks and its handlers' effects from it.
#pragma once

#include <optional>
#include <span>

#include "view/choices.h"

class QAction;
class QMenu;

namespace kestrel::app {

class TForm1;

enum class ItemKind {
  Radio,    // one of a group: chooses a setting's value, marked while the settings hold it
  Check,    // on or off on its own
  Command,  // does something; no mark
};

struct MenuItemRow {
  QAction* TForm1::*member;
  const char* name;
  const char* caption;
  void (TForm1::*handler)();
  ItemKind kind = ItemKind::Command;
  std::optional<Choice> choice = std::nullopt;  // Radio: the value it chooses
  int group = 0;                                // Radio: the group within its menu
  bool separatorBefore = false;
  bool enabled = true;             // false: greyed for the whole run
  const char* shortcut = nullptr;  // a key sequence shown in the menu
  bool checkedAtStart = false;     // Check
};

// An entry of the menu bar: a menu of items, or a command on the bar itself (no items).
struct MenuBarRow {
  QMenu* TForm1::*menu;       // null for a command on the bar
  QAction* TForm1::*command;  // the bar command's action (null for a menu)
  const char* name;
  const char* caption;
  std::span<const MenuItemRow> items;
  void (TForm1::*handler)() = nullptr;  // the bar command's handler
};

// The whole menu bar, left to right.
std::span<const MenuBarRow> menuBarTable();

}  // namespace kestrel::app
