// SPDX-License-Identifier: GPL-3.0-or-later
// The capabilities dialog: the report of what the sound system says about every output, input
// and mixer, in a read-only box, with an OK button. Created at start-up, hidden until the Help
// command fills and shows it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace kestrel::app {

class TForm2 final : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // The report, one line per line of the box, replacing what it held.
  void setReport(const std::vector<std::string>& lines);

  QPlainTextEdit* Memo1;
  QPushButton* Button1;
};

}  // namespace kestrel::app
