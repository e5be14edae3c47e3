// SPDX-License-Identifier: GPL-3.0-or-later
// A box for a long fixed text (the About text, the release notes): the text with its own line
// breaks, never re-wrapped, one OK button, and never taller or wider than the screen's free area:
// a longer text scrolls, so the button can always be reached.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QDialogButtonBox;

namespace kestrel::app {

class TextBox final : public QDialog {
  Q_OBJECT
 public:
  TextBox(const QString& caption, const QString& text, QWidget* parent);
  QPlainTextEdit* textView() const { return text_; }
  QDialogButtonBox* buttons() const { return buttons_; }

 private:
  QPlainTextEdit* text_;
  QDialogButtonBox* buttons_;
};

}  // namespace kestrel::app
