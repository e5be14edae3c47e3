// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's controls stand for a given client size: the design positions, and the rules
// by which the plot and its rulers fill the window and the bottom row follows its lower edge.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrel {

// A control's place in its parent's client area.
struct Place {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The controls a resize moves or sizes, each relative to its parent: the window for the bottom
// row and groupBox4, groupBox4 for panel1, image1 and image2. Every other control keeps its
// design place.
struct Layout {
  Place groupBox4;  // the plot's frame
  Place image1;     // the amplitude ruler
  Place panel1;     // the plot
  Place image2;     // the frequency ruler
  Place groupBox1;  // "Peak level"
  Place groupBox2;  // "Analyse"
  Place bandwidthLabel;
  Place startButton;
  Place deviceSelectCombo;
  Place selfTestCheckBox;
  friend bool operator==(const Layout&, const Layout&) = default;
};

// The design's client area, and the places the controls are given before the first resize.
inline constexpr std::int32_t kDesignClientWidth = 1020;
inline constexpr std::int32_t kDesignClientHeight = 519;
Layout designLayout();

// The layout for a client area of width x height. Empty when the plot would have no rows or no
// columns (no real window gets that small): the caller then leaves everything as it is.
std::optional<Layout> layoutFor(std::int32_t clientWidth, std::int32_t clientHeight);

// The client area whose layout gives a plot of plotWidth x plotHeight: the plot's frame is 16
// narrower than the window and 76 lower, the plot 56 narrower (its ruler and margins) and 56
// lower than the frame.
struct ClientSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
constexpr ClientSize clientSizeForPlot(std::int32_t plotWidth, std::int32_t plotHeight) {
  return {plotWidth + 72, plotHeight + 132};
}

// The least client area a window may have: the design's least outer size, 840 x 384, less a
// sizable frame of 4 pixels on each side, a 19-pixel caption and a 19-pixel menu bar. It leaves
// the plot 760 x 206.
constexpr ClientSize minimumClientSize() {
  return {840 - 8, 384 - 46};
}

// The plot's vertical scale for its height: trunc(18022.4 / height), display-level units per
// row. 18022.4 is 1.1 x 16384, so full scale lands a little above 91 % of the height. Never
// below 1 (a plot taller than 18022 rows would give 0). Only for a positive height.
std::int32_t levelsPerPixelFor(std::int32_t plotHeight);

}  // namespace kestrel
