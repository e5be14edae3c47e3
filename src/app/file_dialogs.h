// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the user for a file to save to or load from, through a small interface: a real one that
// runs a QFileDialog, and a test one that answers at once.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace kestrel::app {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The file chosen to save to (the dialog asks before replacing one), or none when cancelled.
  // filter as QFileDialog takes it ("CSV files (*.csv)"); suffix is added to a name without one.
  virtual std::optional<std::string> saveFileName(const std::string& caption,
                                                  const std::string& filter,
                                                  const std::string& suffix) = 0;
  // An existing file chosen to load, or none when cancelled.
  virtual std::optional<std::string> openFileName(const std::string& caption,
                                                  const std::string& filter) = 0;
};

// QFileDialog, modal over parent.
class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> saveFileName(const std::string& caption, const std::string& filter,
                                          const std::string& suffix) override;
  std::optional<std::string> openFileName(const std::string& caption,
                                          const std::string& filter) override;

 private:
  QWidget* parent_;
};

}  // namespace kestrel::app
