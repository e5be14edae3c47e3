// SPDX-License-Identifier: GPL-3.0-or-later
// Our drawing surface: a raster of 32-bit pixels (0xffRRGGBB, row-major, the layout Qt shows
// as QImage::Format_RGB32 without copying) with the few operations the displays need. Every
// operation clips to the surface first and returns early when nothing is left, so coordinates
// far outside it are safe and cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestrel {

using Rgb = std::uint32_t;  // 0xffRRGGBB

constexpr Rgb rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xff000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}
constexpr std::uint8_t redOf(Rgb c) {
  return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t greenOf(Rgb c) {
  return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t blueOf(Rgb c) {
  return static_cast<std::uint8_t>(c);
}

inline constexpr Rgb kWhite = rgb(255, 255, 255);
inline constexpr Rgb kBlack = rgb(0, 0, 0);

// Plain values: nothing to create, select, restore or delete.
struct Pen {
  Rgb colour = kBlack;
  int width = 0;  // 0: the thinnest, one-pixel line
};
struct Brush {
  Rgb colour = kWhite;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle of pixels: left and top inclusive, right and bottom exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where text goes relative to the point given to textOut.
enum class TextAlign {
  RightTop,   // the text's right edge at x, its top at y
  CentreTop,  // the text's horizontal centre at x, its top at y
};

class Surface {
 public:
  Surface(std::int32_t width, std::int32_t height, Rgb background = kWhite);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  // For filling the whole raster by hand (a picture read from a file): counts as painting all of
  // it.
  std::uint32_t* writablePixels();
  std::size_t bytesPerLine() const { return static_cast<std::size_t>(width_) * 4; }

  // A new size: what was in the top-left corner stays, new area takes the background colour.
  void resize(std::int32_t width, std::int32_t height);

  // A copy of the top-left width x height part, as a control of that size shows the surface
  // (at least 1 x 1, at most the whole surface).
  Surface cropped(std::int32_t width, std::int32_t height) const;

  // What was painted since the last take (or since the surface was made), forgotten once taken:
  // whoever shows the surface repaints only that. Kept per band of kChangeBand columns, as the
  // box of what was painted in each band, so a trace low on the plot and one tall peak do not
  // make the whole width between them count: never less than what changed, a little more.
  static constexpr std::int32_t kChangeBand = 64;
  // The boxes, neighbours with the same rows joined; valid until the surface is next changed or
  // taken from.
  std::span<const Rect> takeChangedParts();
  // Their bounding box.
  Rect takeChanged();

  // Moves on with every operation that may change a pixel: resize, repaint, monochrome, fills,
  // lines, pixels, scrolls, text and writablePixels. Whoever remembers what its own drawing left
  // where keeps the generation that drawing ended at: any other, and something else has painted
  // since, so what it remembers may no longer be there.
  std::uint64_t paintGeneration() const { return generation_; }

  // The pixel at (x, y); kBlack outside the surface.
  Rgb pixel(std::int32_t x, std::int32_t y) const;

  // The colour that a repaint fills with and that a scroll uncovers.
  Rgb background() const { return background_; }
  void setBackground(Rgb colour) { background_ = colour; }
  // The whole surface to its background colour (a panel's repaint).
  void repaint();

  // In monochrome mode every colour drawn becomes black, except white, which stays white;
  // switching it on turns the present contents black on white the same way.
  void setMonochrome(bool on);
  bool monochrome() const { return monochrome_; }

  // Left and top inclusive, right and bottom exclusive.
  void fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                Brush brush);
  void setPixel(std::int32_t x, std::int32_t y, Rgb colour);

  // A line from the current position to (x, y); the end point is not painted and becomes the
  // current position.
  void moveTo(std::int32_t x, std::int32_t y);
  void lineTo(std::int32_t x, std::int32_t y, Pen pen);
  Point currentPosition() const { return position_; }
  // Connected segments through the points; the last end point is not painted. The current
  // position is not used and not changed.
  void polyline(const Point* points, std::size_t count, Pen pen);
  // Connected segments from the current position through the points; ends at the last one.
  void polylineTo(const Point* points, std::size_t count, Pen pen);

  // Shifts the contents by (dx, dy); the strip uncovered is filled with the background.
  void scroll(std::int32_t dx, std::int32_t dy);

  // Text in the built-in font, placed by the alignment.
  void textOut(std::int32_t x, std::int32_t y, std::string_view text, TextAlign align,
               Rgb colour = kBlack);

 private:
  Rgb ink(Rgb colour) const;
  void drawLine(Point from, Point to, Rgb colour);
  // Paints the line (end point left out) in the colour as the pixels hold it, and returns the
  // box of the pixels it painted (empty: none), for the caller to mark as changed.
  Rect paintLine(Point from, Point to, std::uint32_t pixel);
  // The same for a line between neighbouring columns with both ends on the surface, nearly
  // every segment of a trace; false, and nothing painted, for any other line.
  bool paintNeighbourStep(Point from, Point to, std::uint32_t pixel, Rect& box);
  // Adds a rectangle already clipped to the surface to the changed part.
  void markChanged(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
  void markAllChanged() { markChanged(0, 0, width_, height_); }

  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint32_t> pixels_;
  Rgb background_;
  bool monochrome_ = false;
  Point position_{};
  std::uint64_t generation_ = 0;
  std::vector<Rect> bands_;  // per band of columns: the box painted in it (empty: nothing)
  std::vector<Rect> parts_;  // takeChangedParts' answer, with room for one part per band
};

}  // namespace kestrel
