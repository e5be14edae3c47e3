// SPDX-License-Identifier: GPL-3.0-or-later
// QMessageBox for the window's boxes.
#include "app/qt_message_boxes.h"

#include <QMessageBox>

#include "app/text_box.h"

namespace kestrel::app {

namespace {

QMessageBox::Icon iconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Exclamation:
      return QMessageBox::Warning;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

void apply(QMessageBox& dialog, const MessageBox& box) {
  dialog.setIcon(iconOf(box.icon));
  dialog.setText(QString::fromStdString(box.text));
  // An empty title leaves the desktop's default: the application's name.
  dialog.setWindowTitle(QString::fromStdString(box.caption));
}

}  // namespace

void QtMessageBoxes::show(const MessageBox& box) {
  if (box.preformatted) {
    TextBox dialog(QString::fromStdString(box.caption), QString::fromStdString(box.text),
                   window_.data());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    return;
  }
  // Every box stands over the window; only the owned ones are modal to it alone.
  QMessageBox dialog(window_.data());
  dialog.setStandardButtons(QMessageBox::Ok);
  dialog.setTextFormat(Qt::PlainText);
  dialog.setWindowModality(box.owner == BoxOwner::Window ? Qt::WindowModal : Qt::ApplicationModal);
  apply(dialog, box);
  open_.emplace_back(&dialog);
  dialog.exec();
  open_.pop_back();
}

bool QtMessageBoxes::replaceOpen(const MessageBox& box) {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (*it) {
      apply(**it, box);
      return true;
    }
  }
  return false;
}

}  // namespace kestrel::app
