// SPDX-License-Identifier: GPL-3.0-or-later
// The Measurements tool window: its rows, settings and buttons, and the feed's lifecycle.
#include "app/measurements_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrel::app {

namespace {

// Waiting and Closed break out to the shared text after the switch. That return also covers any
// value outside the listed enumerators.
QString stateText(measure::FeedState state) {
  switch (state) {
    case measure::FeedState::Live:
      return "Measuring";
    case measure::FeedState::Held:
      return "Held: the capture has stopped";
    case measure::FeedState::Waiting:
    case measure::FeedState::Closed:
      break;
  }
  return "Waiting for a capture";
}

// Items are added in the order given, so the first item is index 0. settingsChanged reads the
// combo boxes by these positions.
QComboBox* choices(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

}  // namespace

// Builds the figure rows, the settings and the buttons, and creates the refresh timer without
// starting it. showEvent starts it once the feed is opened.
MeasurementsWindow::MeasurementsWindow(const Analyser& analyser, QWidget* owner)
    : QWidget(owner, Qt::Tool), analyser_(analyser) {
  setObjectName("Measurements");
  setWindowTitle(kMeasurementsTitle);

  auto* figures = new QGridLayout;
  // Each value label is fixed to the width of this sample text plus two pixels, so a figure up to
  // that width fits without the label growing.
  const QString widest = "-888.88 dB (888.8888 %)";
  for (int row = 0; row < measure::kFigureRows; ++row) {
    const QString caption = QString::fromUtf8(measure::figureCaptions()[row]);
    auto* name = new QLabel(caption, this);
    auto* value = new QLabel(QString::fromUtf8(measure::kNoFigure), this);
    value->setObjectName("value" + caption);
    // A screen reader reads "THD, -69.52 dB (0.0334 %)": with a name set, a label's own text is
    // not exposed, so the value travels in the description.
    value->setAccessibleName(caption);
    value->setAccessibleDescription(value->text());
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed size: a new text then repaints the label alone, with no new layout of the window
    // four times a second.
    value->setFixedSize(value->fontMetrics().horizontalAdvance(widest) + 2,
                        value->sizeHint().height());
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures->addWidget(name, row, 0);
    figures->addWidget(value, row, 1);
    // values_ keeps the rows in the order of measure::figureCaptions(). valueLabel and showFigures
    // both index it by that row number.
    values_[static_cast<std::size_t>(row)] = value;
  }

  state_ = new QLabel(stateText(measure::FeedState::Waiting), this);
  state_->setObjectName("state");

  fundamentalMode = choices(this, "fundamentalMode", {"Auto", "Fixed"});
  fundamentalHz = new QDoubleSpinBox(this);
  fundamentalHz->setObjectName("fundamentalHz");
  fundamentalHz->setAccessibleName("Fundamental frequency");
  fundamentalHz->setLocale(QLocale::c());  // a point, as the figures have
  fundamentalHz->setDecimals(2);
  // The upper end is half of measure::kMaxRate. The 1000 Hz starting value is used only once Fixed
  // is chosen, since the box starts disabled.
  fundamentalHz->setRange(1.0, measure::kMaxRate / 2.0);
  fundamentalHz->setValue(1000.0);
  fundamentalHz->setSuffix(" Hz");
  fundamentalHz->setEnabled(false);
  band = choices(this, "band", {"20 Hz \u2013 20 kHz", "Full band"});
  averaging = choices(this, "averaging", {"1 block", "1 s", "5 s", "Until reset"});
  // Index 1 is "1 s", the entry that maps to Averaging::OneSecond in settingsChanged's table.
  averaging->setCurrentIndex(1);

  auto* settings = new QGridLayout;
  auto addSetting = [&](int row, const char* caption, QWidget* control, QWidget* second) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setBuddy(control);
    settings->addWidget(label, row, 0);
    settings->addWidget(control, row, 1);
    if (second != nullptr) settings->addWidget(second, row, 2);
  };
  addSetting(0, "&Fundamental:", fundamentalMode, fundamentalHz);
  addSetting(1, "&Band:", band, nullptr);
  addSetting(2, "&Averaging:", averaging, nullptr);

  copyButton = new QPushButton("&Copy", this);
  copyButton->setObjectName("copy");
  resetButton = new QPushButton("&Reset", this);
  resetButton->setObjectName("reset");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(state_, 1);
  buttons->addWidget(resetButton);
  buttons->addWidget(copyButton);

  auto* whole = new QVBoxLayout(this);
  whole->addLayout(figures);
  whole->addSpacing(8);
  whole->addLayout(settings);
  whole->addLayout(buttons);
  // With SetFixedSize the window takes its layout's size hint and cannot be resized by the user.
  whole->setSizeConstraint(QLayout::SetFixedSize);

  connect(fundamentalMode, &QComboBox::currentIndexChanged, this,
          &MeasurementsWindow::settingsChanged);
  connect(fundamentalHz, &QDoubleSpinBox::valueChanged, this, &MeasurementsWindow::settingsChanged);
  connect(band, &QComboBox::currentIndexChanged, this, &MeasurementsWindow::settingsChanged);
  connect(averaging, &QComboBox::currentIndexChanged, this, &MeasurementsWindow::settingsChanged);
  connect(copyButton, &QPushButton::clicked, this, &MeasurementsWindow::copy);
  connect(resetButton, &QPushButton::clicked, this, &MeasurementsWindow::reset);

  // The timer is started and stopped only by showEvent and hideEvent, so it runs while the feed is
  // open.
  timer_ = new QTimer(this);
  timer_->setInterval(kMeasurementsIntervalMs);
  connect(timer_, &QTimer::timeout, this, &MeasurementsWindow::refresh);
}

void MeasurementsWindow::framesCaptured(std::span<const std::int16_t> frames) {
  // The source is worked out from the analyser's settings afresh for every block, so the feed gets
  // the settings current at the time the frames arrive.
  feed_.frames(measure::feedSource(analyser_.settings()), frames);
}

void MeasurementsWindow::captureChanged(bool capturing) {
  if (capturing) {
    feed_.captureStarted(measure::feedSource(analyser_.settings()));
  } else {
    feed_.captureStopped();
  }
  // Refreshing here updates the state line to Measuring or Held at once, instead of up to 250 ms
  // later on the next timer tick.
  refresh();
}

void MeasurementsWindow::settingsChanged() {
  // Index 1 is "Fixed". In Auto, wanted.fundamentalHz keeps whatever default ToneSettings gives
  // it.
  const bool fixed = fundamentalMode->currentIndex() == 1;
  fundamentalHz->setEnabled(fixed);
  measure::ToneSettings wanted;
  if (fixed) wanted.fundamentalHz = fundamentalHz->value();
  wanted.band = band->currentIndex() == 0 ? measure::Band::Audio : measure::Band::Full;
  constexpr measure::Averaging kAveraging[] = {
      measure::Averaging::OneBlock, measure::Averaging::OneSecond, measure::Averaging::FiveSeconds,
      measure::Averaging::UntilReset};
  // The table follows the combo box's item order. For example, "5 s" at index 2 gives
  // Averaging::FiveSeconds.
  wanted.averaging = kAveraging[averaging->currentIndex()];
  feed_.setSettings(wanted);
  // Refreshing straight after setSettings shows the figures under the new settings without waiting
  // for the timer.
  refresh();
}

void MeasurementsWindow::refresh() {
  // follow is given the current source on each tick, so the feed can notice a change of the
  // analyser's settings even when no Start or Stop came.
  feed_.follow(measure::feedSource(analyser_.settings()));
  // Held, the averaged powers no longer change: the figures stay as the capture left them.
  showFigures(feed_.results());
  const QString state = stateText(feed_.state());
  // The text is set only when it differs, which spares the label a repaint four times a second.
  if (state_->text() != state) state_->setText(state);
}

void MeasurementsWindow::showFigures(const measure::ToneResults& results) {
  // The results are kept so that Copy puts on the clipboard exactly the figures on screen, not
  // newer ones.
  shown_ = results;
  for (int row = 0; row < measure::kFigureRows; ++row) {
    QLabel* value = values_[static_cast<std::size_t>(row)];
    const QString text = QString::fromStdString(measure::figureText(results, row));
    // An unchanged figure is skipped, leaving both its repaint and its accessible description
    // alone.
    if (value->text() == text) continue;
    value->setText(text);
    value->setAccessibleDescription(text);
  }
}

void MeasurementsWindow::copy() {
  QApplication::clipboard()->setText(QString::fromStdString(measure::figuresTable(shown_)));
}

void MeasurementsWindow::reset() {
  // The feed restarts, and refreshing at once shows the cleared figures without waiting for the
  // timer.
  feed_.restart();
  refresh();
}

void MeasurementsWindow::showEvent(QShowEvent* event) {
  // A show after a minimise finds the feed still open, because hideEvent left it open. Only the
  // first show, or a show after a real close, opens the feed anew with the capture's current state
  // and starts the timer.
  if (!feed_.isOpen()) {
    feed_.open(measure::feedSource(analyser_.settings()), analyser_.capturing());
    settingsChanged();  // the window's settings, into the freshly opened feed
    timer_->start();
  }
  QWidget::showEvent(event);
}

void MeasurementsWindow::hideEvent(QHideEvent* event) {
  // A minimised owner hides its tool windows too; only a real close stops the analysis.
  if (!event->spontaneous()) {
    // Stopping the timer before closing the feed leaves no tick to read a closed feed.
    timer_->stop();
    feed_.close();
  }
  QWidget::hideEvent(event);
}

}  // namespace kestrel::app
