// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface: clipped fills, lines, pixels, scrolling and text on a plain raster.
#include "display/surface.h"

#include <algorithm>
#include <cstring>

#include "display/font.h"

namespace kestrel {

namespace {

// Products of two 33-bit coordinate differences need more than 64 bits.
__extension__ using Int128 = __int128;

// Ceiling of a / b for b > 0.
template <typename Wide>
Wide ceilDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (q * b < a) ++q;
  return q;
}

// What a line of aMajor steps whose offset is offset(i) = floor((2 i aMinor + aMajor) /
// (2 aMajor)) paints inside the surface: narrows the steps [iLo, iHi) to those whose offset lies
// in [offLo, offHi], and gives the offset and the division's remainder at the first of them and
// the offset at the last. False when no step is left. Wide holds every intermediate value:
// __int128 in general; int64_t suffices, with the same results, while every magnitude stays
// below 2^30 (all products are then below 2^62).
template <typename Wide>
bool visibleSteps(std::int64_t aMajor, std::int64_t aMinor, std::int64_t offLo, std::int64_t offHi,
                  std::int64_t& iLo, std::int64_t& iHi, std::int64_t& offset, std::int64_t& rem,
                  std::int64_t& lastOffset) {
  const Wide twoMajor = Wide{2} * aMajor;
  const Wide twoMinor = Wide{2} * aMinor;
  // The first i with offset(i) >= k.
  auto firstStepReaching = [&](std::int64_t k) -> Wide {
    return ceilDiv<Wide>(twoMajor * k - aMajor, twoMinor);
  };
  const Wide first = std::max<Wide>(iLo, offLo > 0 ? firstStepReaching(offLo) : 0);
  const Wide last = std::min<Wide>(iHi, firstStepReaching(offHi + 1));
  if (first >= last) return false;
  // Both now lie in [iLo, iHi].
  iLo = static_cast<std::int64_t>(first);
  iHi = static_cast<std::int64_t>(last);
  const Wide num = Wide{2} * iLo * aMinor + aMajor;
  offset = static_cast<std::int64_t>(num / twoMajor);
  rem = static_cast<std::int64_t>(num % twoMajor);
  lastOffset = static_cast<std::int64_t>((Wide{2} * (iHi - 1) * aMinor + aMajor) / twoMajor);
  return true;
}

}  // namespace

Surface::Surface(std::int32_t width, std::int32_t height, Rgb background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background),
      background_(background),
      bands_(static_cast<std::size_t>((width_ + kChangeBand - 1) / kChangeBand)) {
  parts_.reserve(bands_.size());
}

void Surface::resize(std::int32_t width, std::int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  ++generation_;
  std::vector<std::uint32_t> resized(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height), ink(background_));
  const std::size_t keptWidth = static_cast<std::size_t>(std::min(width, width_));
  const std::int32_t keptHeight = std::min(height, height_);
  for (std::int32_t y = 0; y < keptHeight; ++y) {
    std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                keptWidth,
                resized.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  bands_.assign(static_cast<std::size_t>((width_ + kChangeBand - 1) / kChangeBand), Rect{});
  parts_.clear();
  parts_.reserve(bands_.size());
  markAllChanged();
}

Surface Surface::cropped(std::int32_t width, std::int32_t height) const {
  width = std::clamp(width, 1, std::max(width_, 1));
  height = std::clamp(height, 1, std::max(height_, 1));
  Surface part(width, height, background_);
  const std::size_t keptWidth = static_cast<std::size_t>(std::min(width, width_));
  for (std::int32_t y = 0; y < std::min(height, height_); ++y) {
    std::copy_n(
        pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_), keptWidth,
        part.pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  return part;
}

namespace {
// The smallest rectangle holding both; an empty one holds nothing.
Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
}  // namespace

void Surface::markChanged(std::int64_t left, std::int64_t top, std::int64_t right,
                          std::int64_t bottom) {
  if (left >= right || top >= bottom) return;
  const auto t = static_cast<std::int32_t>(top);
  const auto b = static_cast<std::int32_t>(bottom);
  const auto first = static_cast<std::int32_t>(left / kChangeBand);
  const auto last = static_cast<std::int32_t>((right - 1) / kChangeBand);
  for (std::int32_t band = first; band <= last; ++band) {
    const std::int32_t bandLeft = band * kChangeBand;
    const Rect part{std::max(static_cast<std::int32_t>(left), bandLeft), t,
                    std::min(static_cast<std::int32_t>(right), bandLeft + kChangeBand), b};
    Rect& box = bands_[static_cast<std::size_t>(band)];
    box = unite(box, part);
  }
}

std::span<const Rect> Surface::takeChangedParts() {
  parts_.clear();
  for (Rect& box : bands_) {
    if (box.empty()) continue;
    // A box that continues the last part on the same rows joins it.
    if (!parts_.empty() && parts_.back().right == box.left && parts_.back().top == box.top &&
        parts_.back().bottom == box.bottom) {
      parts_.back().right = box.right;
    } else {
      parts_.push_back(box);
    }
    box = {};
  }
  return parts_;
}

Rect Surface::takeChanged() {
  Rect all;
  for (const Rect& part : takeChangedParts()) all = unite(all, part);
  return all;
}

Rgb Surface::pixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

Rgb Surface::ink(Rgb colour) const {
  if (!monochrome_) return colour;
  return colour == kWhite ? kWhite : kBlack;
}

std::uint32_t* Surface::writablePixels() {
  ++generation_;
  markAllChanged();
  return pixels_.data();
}

void Surface::repaint() {
  ++generation_;
  std::fill(pixels_.begin(), pixels_.end(), ink(background_));
  markAllChanged();
}

void Surface::setMonochrome(bool on) {
  monochrome_ = on;
  if (!on) return;
  bool recoloured = false;
  for (auto& p : pixels_) {
    const Rgb inked = ink(p);
    recoloured = recoloured || inked != p;
    p = inked;
  }
  if (!recoloured) return;
  ++generation_;
  markAllChanged();
}

void Surface::fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                       Brush brush) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  ++generation_;
  markChanged(left, top, right, bottom);
  const Rgb c = ink(brush.colour);
  for (std::int32_t y = top; y < bottom; ++y) {
    auto* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::fill(row + left, row + right, c);
  }
}

void Surface::setPixel(std::int32_t x, std::int32_t y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  ++generation_;
  markChanged(x, y, std::int64_t{x} + 1, std::int64_t{y} + 1);
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)] = ink(colour);
}

void Surface::moveTo(std::int32_t x, std::int32_t y) {
  position_ = {x, y};
}

void Surface::lineTo(std::int32_t x, std::int32_t y, Pen pen) {
  ++generation_;
  drawLine(position_, {x, y}, pen.colour);
  position_ = {x, y};
}

void Surface::polyline(const Point* points, std::size_t count, Pen pen) {
  ++generation_;
  const Rgb c = ink(pen.colour);
  // A trace's segments are a column or two wide: the boxes of those within one band of the
  // changed part are joined before they are marked, once per band rather than per segment.
  Rect pending;
  std::int32_t pendingBand = -1;
  for (std::size_t i = 1; i < count; ++i) {
    Rect box;
    if (!paintNeighbourStep(points[i - 1], points[i], c, box))
      box = paintLine(points[i - 1], points[i], c);
    if (box.empty()) continue;
    const std::int32_t band = box.left / kChangeBand;
    const bool oneBand = (box.right - 1) / kChangeBand == band;
    if (oneBand && band == pendingBand) {
      pending = unite(pending, box);
      continue;
    }
    if (pendingBand >= 0) markChanged(pending.left, pending.top, pending.right, pending.bottom);
    pendingBand = -1;
    if (oneBand) {
      pending = box;
      pendingBand = band;
    } else {
      markChanged(box.left, box.top, box.right, box.bottom);
    }
  }
  if (pendingBand >= 0) markChanged(pending.left, pending.top, pending.right, pending.bottom);
}

void Surface::polylineTo(const Point* points, std::size_t count, Pen pen) {
  ++generation_;
  for (std::size_t i = 0; i < count; ++i) lineTo(points[i].x, points[i].y, pen);
}

// One Bresenham-style line with its end point left out. Step i along the major axis (i = 0 is
// the start, i = n the unpainted end) paints the minor offset round(i * minor / major), halves
// away from the start. Clipping restricts the range of i analytically to the steps whose pixel
// lies inside the surface, so a clipped line paints exactly the pixels the whole line would
// paint there, and the cost depends only on the visible part.
void Surface::drawLine(Point from, Point to, Rgb colour) {
  const Rect box = paintLine(from, to, ink(colour));
  markChanged(box.left, box.top, box.right, box.bottom);
}

bool Surface::paintNeighbourStep(Point from, Point to, std::uint32_t c, Rect& box) {
  if (from.x < 0 || from.x >= width_ || to.x < 0 || to.x >= width_ || from.y < 0 ||
      from.y >= height_ || to.y < 0 || to.y >= height_)
    return false;
  const std::int32_t dx = to.x - from.x;
  if (dx != 1 && dx != -1) return false;
  const std::int32_t dy = to.y - from.y;
  const std::int32_t n = dy < 0 ? -dy : dy;
  std::uint32_t* pixels = pixels_.data();
  std::int64_t index = std::int64_t{from.y} * width_ + from.x;
  if (n <= 1) {  // one step along x: the start alone
    pixels[index] = c;
    box = {from.x, from.y, from.x + 1, from.y + 1};
    return true;
  }
  // n steps along y, offset(i) = floor((2i + n) / 2n): the steps i < n/2 in the start's column,
  // the rest in the end's.
  const std::int32_t half = (n + 1) / 2;
  const std::int64_t rowStep = dy > 0 ? width_ : -std::int64_t{width_};
  for (std::int32_t i = 0; i < half; ++i, index += rowStep) pixels[index] = c;
  index += dx;
  for (std::int32_t i = half; i < n; ++i, index += rowStep) pixels[index] = c;
  const std::int32_t lastY = to.y - (dy > 0 ? 1 : -1);
  box = {std::min(from.x, to.x), std::min(from.y, lastY), std::max(from.x, to.x) + 1,
         std::max(from.y, lastY) + 1};
  return true;
}

Rect Surface::paintLine(Point from, Point to, std::uint32_t c) {
  Rect neighbours;
  if (paintNeighbourStep(from, to, c, neighbours)) return neighbours;
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  if (dx == 0 && dy == 0) return {};

  if (dy == 0) {  // horizontal: the pixels from..to, end excluded
    if (from.y < 0 || from.y >= height_) return {};
    std::int64_t a = from.x, b = to.x;  // [a, b) or (b, a]
    std::int64_t lo = dx > 0 ? a : b + 1;
    std::int64_t hi = dx > 0 ? b : a + 1;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, width_);
    if (lo >= hi) return {};
    auto* row =
        pixels_.data() + static_cast<std::size_t>(from.y) * static_cast<std::size_t>(width_);
    std::fill(row + lo, row + hi, c);
    return {static_cast<std::int32_t>(lo), from.y, static_cast<std::int32_t>(hi), from.y + 1};
  }
  if (dx == 0) {  // vertical
    if (from.x < 0 || from.x >= width_) return {};
    std::int64_t lo = dy > 0 ? from.y : std::int64_t{to.y} + 1;
    std::int64_t hi = dy > 0 ? to.y : std::int64_t{from.y} + 1;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, height_);
    if (lo >= hi) return {};
    for (std::int64_t y = lo; y < hi; ++y)
      pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
              static_cast<std::size_t>(from.x)] = c;
    return {from.x, static_cast<std::int32_t>(lo), from.x + 1, static_cast<std::int32_t>(hi)};
  }

  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t major0 = xMajor ? from.x : from.y;
  const std::int64_t minor0 = xMajor ? from.y : from.x;
  const std::int64_t dMajor = xMajor ? dx : dy;
  const std::int64_t dMinor = xMajor ? dy : dx;
  const std::int64_t majorSize = xMajor ? width_ : height_;
  const std::int64_t minorSize = xMajor ? height_ : width_;
  const std::int64_t sMajor = dMajor > 0 ? 1 : -1;
  const std::int64_t sMinor = dMinor > 0 ? 1 : -1;
  const std::int64_t aMajor = dMajor * sMajor;  // n steps, 1 .. 2^32
  const std::int64_t aMinor = dMinor * sMinor;  // 1 .. aMajor

  // Steps whose major coordinate lies inside the surface.
  std::int64_t iLo = 0, iHi = aMajor;  // [iLo, iHi)
  if (sMajor > 0) {
    iLo = std::max(iLo, -major0);
    iHi = std::min(iHi, majorSize - major0);
  } else {
    iLo = std::max(iLo, major0 - majorSize + 1);
    iHi = std::min(iHi, major0 + 1);
  }
  if (iLo >= iHi) return {};

  // offset(i) = floor((2 i aMinor + aMajor) / (2 aMajor)), non-decreasing in i. Keep the steps
  // whose offset lies in [offLo, offHi], the offsets that put the minor coordinate inside.
  const std::int64_t offLo = sMinor > 0 ? -minor0 : minor0 - (minorSize - 1);
  const std::int64_t offHi = sMinor > 0 ? minorSize - 1 - minor0 : minor0;
  if (offHi < 0 || offLo > offHi) return {};
  // Walk the visible steps with the remainder of the offset's division.
  std::int64_t offset = 0, rem = 0, lastOffset = 0;
  const bool inside = from.x >= 0 && from.x < width_ && from.y >= 0 && from.y < height_ &&
                      to.x >= 0 && to.x < width_ && to.y >= 0 && to.y < height_;
  constexpr std::int64_t kSmall = std::int64_t{1} << 30;
  const bool small = aMajor < kSmall && major0 > -kSmall && major0 < kSmall && minor0 > -kSmall &&
                     minor0 < kSmall && majorSize < kSmall && minorSize < kSmall;
  if (inside) {
    // Every step lies on the surface (its ends do): no division. offset(0) = 0 with remainder
    // aMajor; the last step's offset is aMinor, less one when 2 aMinor > aMajor.
    rem = aMajor;
    lastOffset = aMinor - (2 * aMinor > aMajor ? 1 : 0);
  } else {
    const bool visible = small ? visibleSteps<std::int64_t>(aMajor, aMinor, offLo, offHi, iLo, iHi,
                                                            offset, rem, lastOffset)
                               : visibleSteps<Int128>(aMajor, aMinor, offLo, offHi, iLo, iHi,
                                                      offset, rem, lastOffset);
    if (!visible) return {};
  }
  Rect box;
  {
    // The box of the first and the last pixel painted.
    const std::int64_t majorA = major0 + sMajor * iLo, majorB = major0 + sMajor * (iHi - 1);
    const std::int64_t minorA = minor0 + sMinor * offset, minorB = minor0 + sMinor * lastOffset;
    const std::int64_t xA = xMajor ? majorA : minorA, xB = xMajor ? majorB : minorB;
    const std::int64_t yA = xMajor ? minorA : majorA, yB = xMajor ? minorB : majorB;
    box = {static_cast<std::int32_t>(std::min(xA, xB)), static_cast<std::int32_t>(std::min(yA, yB)),
           static_cast<std::int32_t>(std::max(xA, xB) + 1),
           static_cast<std::int32_t>(std::max(yA, yB) + 1)};
  }
  const std::int64_t twoMajor64 = 2 * aMajor;
  const std::int64_t twoMinor64 = 2 * aMinor;
  // Walked by index: a step along the major axis, and one along the minor when the offset grows.
  const std::int64_t stride = width_;
  const std::int64_t majorStep = xMajor ? sMajor : sMajor * stride;
  const std::int64_t minorStep = xMajor ? sMinor * stride : sMinor;
  const std::int64_t majorFirst = major0 + sMajor * iLo;
  const std::int64_t minorFirst = minor0 + sMinor * offset;
  std::int64_t index = xMajor ? minorFirst * stride + majorFirst : majorFirst * stride + minorFirst;
  std::uint32_t* pixels = pixels_.data();
  for (std::int64_t i = iLo; i < iHi; ++i) {
    pixels[index] = c;
    index += majorStep;
    rem += twoMinor64;
    if (rem >= twoMajor64) {
      rem -= twoMajor64;
      index += minorStep;
    }
  }
  return box;
}

void Surface::scroll(std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  ++generation_;
  markAllChanged();
  const Rgb bg = ink(background_);
  const std::int64_t w = width_, h = height_;
  if (dx <= -w || dx >= w || dy <= -h || dy >= h) {
    std::fill(pixels_.begin(), pixels_.end(), bg);
    return;
  }
  const std::size_t stride = static_cast<std::size_t>(width_);
  const std::size_t spanWidth = static_cast<std::size_t>(w - (dx < 0 ? -dx : dx));
  const std::int64_t srcX = dx < 0 ? -dx : 0;
  const std::int64_t dstX = dx > 0 ? dx : 0;
  // Rows in the order that never overwrites a row still to be read.
  auto moveRow = [&](std::int64_t y) {
    const std::int64_t srcY = y - dy;
    auto* dst = pixels_.data() + static_cast<std::size_t>(y) * stride;
    if (srcY < 0 || srcY >= h) {
      std::fill(dst, dst + stride, bg);
      return;
    }
    const auto* src = pixels_.data() + static_cast<std::size_t>(srcY) * stride;
    std::memmove(dst + dstX, src + srcX, spanWidth * sizeof(std::uint32_t));
    std::fill(dst, dst + dstX, bg);
    std::fill(dst + dstX + static_cast<std::int64_t>(spanWidth), dst + stride, bg);
  };
  if (dy > 0) {
    for (std::int64_t y = h - 1; y >= 0; --y) moveRow(y);
  } else {
    for (std::int64_t y = 0; y < h; ++y) moveRow(y);
  }
}

void Surface::textOut(std::int32_t x, std::int32_t y, std::string_view text, TextAlign align,
                      Rgb colour) {
  const std::int64_t width = font::textWidth(text);
  std::int64_t left = align == TextAlign::RightTop ? x - width : x - width / 2;
  const Rgb c = ink(colour);
  if (std::int64_t{y} + font::kLineHeight <= 0 || y >= height_) return;
  ++generation_;
  markChanged(std::max<std::int64_t>(left, 0), std::max<std::int64_t>(y, 0),
              std::min<std::int64_t>(left + width, width_),
              std::min<std::int64_t>(std::int64_t{y} + font::kLineHeight, height_));
  for (char ch : text) {
    const font::Glyph& g = font::glyphFor(ch);
    if (left >= width_) break;
    if (left + g.width > 0) {
      for (std::int32_t row = 0; row < font::kLineHeight; ++row) {
        const std::int64_t py = std::int64_t{y} + row;
        if (py < 0 || py >= height_) continue;
        const std::uint16_t bits = g.rows[static_cast<std::size_t>(row)];
        if (bits == 0) continue;
        for (std::int32_t col = 0; col < g.width; ++col) {
          const std::int64_t px = left + col;
          if ((bits >> col & 1u) == 0 || px < 0 || px >= width_) continue;
          pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(px)] = c;
        }
      }
    }
    left += g.advance;
  }
}

}  // namespace kestrel
