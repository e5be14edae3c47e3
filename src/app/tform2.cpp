// SPDX-License-Identifier: GPL-3.0-or-later
// The capabilities dialog's design: a fixed 521 x 309 client area with the report box and OK.
#include "app/tform2.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrel::app {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName("Form2");
  setWindowTitle("Audio device capabilities");
  setFixedSize(521, 309);  // a dialog's frame: not resizable
  move(299, 225);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 8, 505, 249);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // long lines wrap at the box's width
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setAccessibleName("Audio device capabilities");

  Button1 = new QPushButton("&OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(232, 272, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  // OK first, then the report.
  QWidget::setTabOrder(Button1, Memo1);
}

void TForm2::setReport(const std::vector<std::string>& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += QString::fromStdString(lines[i]);
  }
  Memo1->setPlainText(text);
}

}  // namespace kestrel::app
