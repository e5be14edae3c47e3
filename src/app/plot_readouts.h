// SPDX-License-Identifier: GPL-3.0-or-later
// The labels over the plot: the cursor readout next to the pointer and the markers' line along
// the top edge (widgets over the plot, never drawn into its surface), and the plot's pointer and
// keys for the markers.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace kestrel {
class View;
}

namespace kestrel::app {

class PlotReadouts final : public QObject {
  Q_OBJECT
 public:
  // How often the labels follow the pointer and the blocks, at most.
  static constexpr int kRefreshMs = 100;

  // plot shows view's plot surface; the labels are its children. afterMarkers runs after a
  // click or key has changed the markers (the window shows what changed on the plot).
  PlotReadouts(View& view, QWidget* plot, std::function<void()> afterMarkers);

  // The "Cursor readout" item.
  void setCursorReadout(bool on);
  bool cursorReadout() const { return readoutOn_; }
  // The markers changed by a command: the line follows at once.
  void markersChanged();
  // Both labels from the view as it is now; the timer calls it while they are shown.
  void refresh();

  // Whether the labels follow the pointer and the blocks now.
  bool refreshing() const;
  QLabel* readoutLabel() const { return readout_; }
  QLabel* markersLabel() const { return markers_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeReadout();
  void keepTimer();

  View& view_;
  QWidget* plot_;
  std::function<void()> afterMarkers_;
  QLabel* readout_;
  QLabel* markers_;
  QTimer* timer_;
  bool readoutOn_ = true;
  bool pointerInside_ = false;
  QPoint pointer_;
};

}  // namespace kestrel::app
