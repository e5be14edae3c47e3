// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the design's captions in a font.
#include "app/design_font.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>

namespace kestrel::app {

namespace {

constexpr const char* kDesignFamily = "Liberation Sans";
constexpr double kDesignPoints = 8.0;
constexpr double kSmallestPoints = 6.0;

// A caption and the width it may take: a label its design width and the 2 px by which the
// design's face may differ (the design's labels are as wide as their text was there), a radio
// button or check box its control's width with the indicator and its spacing taken off.
enum class Control { Label, Radio, Check };
struct Room {
  const char* text;
  int width;
  Control control;
};

constexpr int kFaceSlack = 2;

constexpr Room kRooms[] = {
    {"LEFT", 26 + kFaceSlack, Control::Label},
    {"RIGHT", 34 + kFaceSlack, Control::Label},
    {"-48dB", 28 + kFaceSlack, Control::Label},
    {"-36dB", 28 + kFaceSlack, Control::Label},
    {"-24dB", 28 + kFaceSlack, Control::Label},
    {"-6dB", 22 + kFaceSlack, Control::Label},
    {"0dB", 19 + kFaceSlack, Control::Label},
    {"CLIP", 23 + kFaceSlack, Control::Label},
    {"Left", 49, Control::Radio},
    {"Right", 49, Control::Radio},
    {"(L+R)/2", 57, Control::Radio},
    {"(L-R)/2", 57, Control::Radio},
    {"Self-test  (1-2kHz-sweep, 0dBFS)", 225, Control::Check},
    // The bin width's label must end before the Start button begins: its widest text.
    {"(Approx 47Hz bandwidth per FFT-bin)", 744 - 560, Control::Label},
};

// Labels are 13 rows high in the design; a caption taller than that runs into the row below.
constexpr int kLabelHeight = 13;

}  // namespace

bool designCaptionsFit(const QFont& font) {
  const QFontMetrics metrics(font);
  const QStyle* style = QApplication::style();
  const int radio = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
  const int check = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  for (const Room& room : kRooms) {
    const int indicator = room.control == Control::Radio   ? radio
                          : room.control == Control::Check ? check
                                                           : 0;
    if (metrics.horizontalAdvance(QString::fromUtf8(room.text)) + indicator > room.width) {
      return false;
    }
  }
  return metrics.height() <= kLabelHeight + 2;
}

QFont fittedFont(const QString& family) {
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  for (double points = kDesignPoints; points >= kSmallestPoints; points -= 0.25) {
    font.setPointSizeF(points);
    if (designCaptionsFit(font)) return font;
  }
  font.setPointSizeF(kSmallestPoints);
  return font;
}

QFont designFont() {
  QFont font(kDesignFamily);
  font.setPointSizeF(kDesignPoints);
  if (QFontInfo(font).family() == kDesignFamily) return font;
  QFont fallback;  // the desktop's own sans-serif
  fallback.setStyleHint(QFont::SansSerif);
  return fittedFont(QFontInfo(fallback).family());
}

}  // namespace kestrel::app
