// SPDX-License-Identifier: GPL-3.0-or-later
// The window's font: Liberation Sans at 8 points, whose metrics match the layout's design. Where
// that face is missing (a build from source on a desktop without it), the desktop's sans-serif at
// the largest size at which the design's captions still fit their controls.
#pragma once

#include <QFont>

namespace kestrel::app {

// Whether every caption of the design fits the room its control gives it in font: the labels by
// their neighbours, the radio buttons and the check box past their indicators, the bandwidth
// label short of the Start button.
bool designCaptionsFit(const QFont& font);

// family at the largest size from 8 points down, in quarter points, at which the captions fit
// (the smallest tried, 6 points, when none does).
QFont fittedFont(const QString& family);

// Liberation Sans 8 points when present, else the fitted sans-serif.
QFont designFont();

}  // namespace kestrel::app
