// SPDX-License-Identifier: GPL-3.0-or-later
// "Measurements...": the tool window that shows the tone analyser's figures for the capture,
// with its settings, Copy and Reset. It analyses only while it is open.
#pragma once

#include <QWidget>
#include <array>
#include <span>

#include "capture/analyser.h"
#include "measure/measurement_feed.h"
#include "measure/tone_text.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kestrel::app {

inline constexpr const char* kMeasurementsTitle = "Measurements - Kestrel";
// How often the figures are read and shown: four times a second.
inline constexpr int kMeasurementsIntervalMs = 250;

class MeasurementsWindow final : public QWidget {
  Q_OBJECT
 public:
  // A tool window of owner, which hands it the capture through the calls below.
  MeasurementsWindow(const Analyser& analyser, QWidget* owner);

  // --- from the main window
  // A block's new frames (BlockObserver::framesCaptured): analysed while the window is open.
  void framesCaptured(std::span<const std::int16_t> frames);
  // Start and Stop (and a lost device).
  void captureChanged(bool capturing);

  // Reads the figures and shows them, as the timer does four times a second.
  void refresh();

  const measure::MeasurementFeed& feed() const { return feed_; }
  // The value label of each row, in the order of measure::figureCaptions().
  QLabel* valueLabel(int row) const { return values_[static_cast<std::size_t>(row)]; }
  QLabel* stateLabel() const { return state_; }

  QComboBox* fundamentalMode;
  QDoubleSpinBox* fundamentalHz;
  QComboBox* band;
  QComboBox* averaging;
  QPushButton* copyButton;
  QPushButton* resetButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void settingsChanged();
  void copy();
  void reset();
  void showFigures(const measure::ToneResults& results);

  const Analyser& analyser_;
  measure::MeasurementFeed feed_;
  std::array<QLabel*, measure::kFigureRows> values_{};
  QLabel* state_ = nullptr;
  QTimer* timer_ = nullptr;
  measure::ToneResults shown_;
};

}  // namespace kestrel::app
