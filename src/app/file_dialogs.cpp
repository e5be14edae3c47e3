// SPDX-License-Identifier: GPL-3.0-or-later
// QFileDialog for the window's Save and Load commands.
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kestrel::app {

std::optional<std::string> QtFileDialogs::saveFileName(const std::string& caption,
                                                       const std::string& filter,
                                                       const std::string& suffix) {
  // The dialog opens with no starting directory, modal over parent_. An empty name is how
  // QFileDialog reports a cancel, so it becomes nullopt.
  QString name = QFileDialog::getSaveFileName(parent_, QString::fromStdString(caption), QString(),
                                              QString::fromStdString(filter));
  if (name.isEmpty()) return std::nullopt;
  // Only a name with no suffix at all gets one. With suffix "csv", "spectrum" becomes
  // "spectrum.csv", while "spectrum.txt" is kept as it stands, even under a CSV filter.
  if (QFileInfo(name).suffix().isEmpty()) name += "." + QString::fromStdString(suffix);
  return name.toStdString();
}

std::optional<std::string> QtFileDialogs::openFileName(const std::string& caption,
                                                       const std::string& filter) {
  // Unlike saving, the chosen name comes back exactly as picked, with no suffix added.
  const QString name = QFileDialog::getOpenFileName(parent_, QString::fromStdString(caption),
                                                    QString(), QString::fromStdString(filter));
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

}  // namespace kestrel::app
