// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface: fill edges, line end points and clipping, polylines, scrolling, text
// placement and the monochrome mode, on small surfaces where an off-by-one shows.
#include "display/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "display/font.h"

namespace kestrel {
namespace {

constexpr Rgb kRed = rgb(255, 0, 0);

using PixelSet = std::set<std::pair<std::int32_t, std::int32_t>>;

// Gathers the coordinates of every pixel that differs from the background. The default white
// matches a Surface built without a colour, which is why the tests compare unpainted pixels with
// kWhite. An ordered set makes two results equal regardless of the order in which pixels were
// painted.
PixelSet inked(const Surface& s, Rgb background = kWhite) {
  PixelSet set;
  for (std::int32_t y = 0; y < s.height(); ++y)
    for (std::int32_t x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != background) set.insert({x, y});
  return set;
}

TEST(Surface, FillRectIsRightAndBottomExclusiveAndClipped) {
  struct Case {
    std::int32_t l, t, r, b;
  };
  const Case cases[] = {
      {1, 1, 4, 3},      // inside
      {-5, -7, 2, 2},    // past the top-left corner
      {4, 3, 100, 100},  // past the bottom-right corner
      {3, 0, 3, 5},      // empty: no width
      {4, 1, 2, 3},      // inverted
      {-2000000000, -2000000000, 2000000000, 2000000000},
  };
  for (const Case& c : cases) {
    Surface s(6, 5);
    s.fillRect(c.l, c.t, c.r, c.b, Brush{kRed});
    for (std::int32_t y = 0; y < 5; ++y)
      for (std::int32_t x = 0; x < 6; ++x) {
        // The same half-open test that fillRect is expected to apply. For the inverted case {4, 1,
        // 2, 3}, no x satisfies x >= 4 and x < 2, so no pixel may be painted.
        const bool inside = x >= c.l && x < c.r && y >= c.t && y < c.b;
        EXPECT_EQ(s.pixel(x, y), inside ? kRed : kWhite)
            << "rect " << c.l << "," << c.t << "," << c.r << "," << c.b << " at " << x << "," << y;
      }
  }
}

TEST(Surface, PixelOutsideIsBlackAndSetPixelOutsideIsIgnored) {
  Surface s(3, 2);
  // These coordinates cover each side just past the edge, plus a far-off pair, so writes and reads
  // outside the surface are checked in every direction.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-157, -5000000}}) {
    s.setPixel(x, y, kRed);
    EXPECT_EQ(s.pixel(x, y), kBlack);
  }
  // The writes outside must leave every pixel on the surface at the background.
  EXPECT_TRUE(inked(s).empty());
  s.setPixel(2, 1, kRed);
  EXPECT_EQ(s.pixel(2, 1), kRed);
}

TEST(Surface, LinesPaintTheirStartButNotTheirEnd) {
  struct Case {
    Point from, to;
    PixelSet pixels;
  };
  // Worked case {0, 0} to {6, 2}: n = 6 major steps, minor = 2, and the offset (4i + 6) / 12 gives
  // 0, 0, 1, 1, 1, 2 for i = 0 .. 5, which yields the six listed pixels. The end point (6, 2) is
  // never among them.
  const Case cases[] = {
      {{1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
      {{4, 1}, {1, 1}, {{4, 1}, {3, 1}, {2, 1}}},
      {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
      {{2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
      {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {{0, 0}, {2, 6}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
      {{2, 2}, {2, 2}, {}},
      {{0, 4}, {1, 4}, {{0, 4}}},
  };
  for (const Case& c : cases) {
    Surface s(8, 8);
    s.moveTo(c.from.x, c.from.y);
    s.lineTo(c.to.x, c.to.y, Pen{kRed});
    EXPECT_EQ(inked(s), c.pixels) << c.from.x << "," << c.from.y << " -> " << c.to.x << ","
                                  << c.to.y;
    // The current position moves to the target even when nothing is painted, as in the zero-length
    // case.
    EXPECT_EQ(s.currentPosition(), c.to);
  }
}

// A clipped line paints exactly the pixels of the whole line that lie on the surface: the same
// line drawn on a surface large enough to hold it, seen through the small one's window.
TEST(Surface, ClippedLinesPaintWhatTheWholeLinePaintsInside) {
  // A fixed seed makes the 3000 random lines the same on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> coordinate(-60, 80);
  // Coordinates run from -60 to 80, so with the offset of 100 both ends land between 40 and 180
  // and lie wholly inside the 300 by 300 surface.
  constexpr std::int32_t kOffset = 100;
  for (int n = 0; n < 3000; ++n) {
    const Point a{coordinate(random), coordinate(random)};
    const Point b{coordinate(random), coordinate(random)};
    Surface small(20, 15);
    small.moveTo(a.x, a.y);
    small.lineTo(b.x, b.y, Pen{kRed});
    Surface whole(300, 300);
    whole.moveTo(a.x + kOffset, a.y + kOffset);
    whole.lineTo(b.x + kOffset, b.y + kOffset, Pen{kRed});
    for (std::int32_t y = 0; y < 15; ++y)
      for (std::int32_t x = 0; x < 20; ++x)
        ASSERT_EQ(small.pixel(x, y), whole.pixel(x + kOffset, y + kOffset))
            << a.x << "," << a.y << " -> " << b.x << "," << b.y << " at " << x << "," << y;
  }
}

// Coordinates far outside (a level of millions, the ends of the 32-bit range) are clipped
// analytically: each column of an x-major line holds one pixel within half a pixel of the ideal
// line, and nothing else is painted.
TEST(Surface, FarOutsideLinesStayOnTheIdealLine) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    Point from, to;
  };
  const Case cases[] = {
      {{-5000000, -3000001}, {5000000, 3000017}},
      {{kMin, kMin}, {kMax, kMax}},
      {{kMax, kMin + 5}, {kMin, kMax - 9}},
      {{kMin, kMin}, {kMax, kMin + 1}},  // one row of change, far above
      {{kMin, -3}, {kMax, 20}},
      {{-157, 3}, {30, 9}},
      {{0, -5000000}, {15, 5000000}},
      {{3, 5000000}, {12, -5000000}},
  };
  for (const Case& c : cases) {
    Surface s(16, 16);
    s.moveTo(c.from.x, c.from.y);
    s.lineTo(c.to.x, c.to.y, Pen{kRed});
    // The deltas are taken in long double because kMax - kMin overflows a 32-bit int.
    const long double dx = static_cast<long double>(c.to.x) - c.from.x;
    const long double dy = static_cast<long double>(c.to.y) - c.from.y;
    // A tie between |dx| and |dy| counts as x-major, the same rule that the exhaustive test
    // further down uses.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    for (std::int32_t major = 0; major < 16; ++major) {
      // The exact minor coordinate of the ideal line at this major column or row.
      const long double ideal =
          xMajor ? c.from.y + (major - static_cast<long double>(c.from.x)) * dy / dx
                 : c.from.x + (major - static_cast<long double>(c.from.y)) * dx / dy;
      int count = 0;
      for (std::int32_t minor = 0; minor < 16; ++minor) {
        const Rgb p = xMajor ? s.pixel(major, minor) : s.pixel(minor, major);
        if (p != kRed) continue;
        ++count;
        // The small 1e-9 allowance absorbs long double rounding when a pixel lies exactly half a
        // pixel off the ideal line.
        EXPECT_LE(std::fabs(minor - ideal), 0.5L + 1e-9L) << c.from.x << "," << c.from.y;
      }
      // The ideal value rounds into rows 0 .. 15 only when it lies strictly between -0.5 and 15.5.
      // Only then must exactly one pixel be painted in this major column.
      const bool visible = ideal > -0.5L && ideal < 15.5L;
      EXPECT_EQ(count, visible ? 1 : 0) << c.from.x << "," << c.from.y << " major " << major;
    }
  }
  // A vertical line through millions of rows fills its column, and one far off paints nothing.
  Surface s(4, 4);
  // This line runs from five million rows above the surface to five million below, so after
  // clipping it must cover column 2 from row 0 to row 3.
  s.moveTo(2, -5000000);
  s.lineTo(2, 5000000, Pen{kRed});
  // Column -157 lies left of the 4 by 4 surface, so this line must paint nothing.
  s.moveTo(-157, -5000000);
  s.lineTo(-157, 5000000, Pen{kRed});
  // Row 9 lies below the surface, so this horizontal line must paint nothing either.
  s.moveTo(-5000000, 9);
  s.lineTo(5000000, 9, Pen{kRed});
  EXPECT_EQ(inked(s), (PixelSet{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
}

// Every line with both ends on the surface paints step i of its n major steps at the minor
// offset floor((2 i |minor| + n) / 2n), and marks the box of what it painted.
TEST(Surface, EveryLineOnTheSurfacePaintsItsStepsAndMarksTheirBox) {
  constexpr std::int32_t kSize = 9;
  // The loops try all 81 by 81 ordered pairs of points on a 9 by 9 surface, including the
  // zero-length pairs.
  for (std::int32_t a = 0; a < kSize * kSize; ++a) {
    for (std::int32_t b = 0; b < kSize * kSize; ++b) {
      const Point from{a % kSize, a / kSize};
      const Point to{b % kSize, b / kSize};
      const std::int32_t dx = to.x - from.x, dy = to.y - from.y;
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      // The number of painted steps equals the larger delta. Because the end point is excluded,
      // the loop runs i < n, and n = 0 paints nothing and leaves an empty box.
      const std::int32_t n = std::max(std::abs(dx), std::abs(dy));
      const std::int32_t minor = xMajor ? std::abs(dy) : std::abs(dx);
      PixelSet expected;
      Rect box;
      for (std::int32_t i = 0; i < n; ++i) {
        // The offset is the rounded-half-up position along the minor axis. For example, with n = 4
        // and minor = 1 it gives 4/8, 6/8, 8/8 and 10/8, that is 0, 0, 1, 1.
        const std::int32_t offset = (2 * i * minor + n) / (2 * n);
        const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        const Point p = xMajor ? Point{from.x + sx * i, from.y + sy * offset}
                               : Point{from.x + sx * offset, from.y + sy * i};
        expected.insert({p.x, p.y});
        const Rect pixel{p.x, p.y, p.x + 1, p.y + 1};
        // The expected box grows as the union of each painted pixel's one-pixel rectangle,
        // starting from the first pixel because a default Rect is empty.
        box = box.empty()
                  ? pixel
                  : Rect{std::min(box.left, pixel.left), std::min(box.top, pixel.top),
                         std::max(box.right, pixel.right), std::max(box.bottom, pixel.bottom)};
      }
      Surface s(kSize, kSize);
      (void)s.takeChanged();
      s.moveTo(from.x, from.y);
      s.lineTo(to.x, to.y, Pen{kRed});
      ASSERT_EQ(inked(s), expected) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
      ASSERT_EQ(s.takeChanged(), box) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    }
  }
}

// A polyline marks the same changed parts as its segments drawn one by one.
TEST(Surface, APolylineMarksWhatItsSegmentsMark) {
  std::mt19937 random(3);
  std::uniform_int_distribution<std::int32_t> row(-10, 60);
  std::vector<Point> points;
  for (std::int32_t x = -3; x < 205; x += 1 + static_cast<std::int32_t>(random() % 3))
    points.push_back({x, row(random)});
  Surface whole(200, 50);
  Surface bySegment(200, 50);
  (void)whole.takeChangedParts();
  (void)bySegment.takeChangedParts();
  whole.polyline(points.data(), points.size(), Pen{kRed});
  // The polyline is rebuilt segment by segment: a moveTo to its first point, then a lineTo to each
  // following point.
  bySegment.moveTo(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i)
    bySegment.lineTo(points[i].x, points[i].y, Pen{kRed});
  EXPECT_EQ(inked(whole), inked(bySegment));
  const std::span<const Rect> a = whole.takeChangedParts();
  const std::vector<Rect> partsWhole(a.begin(), a.end());
  const std::span<const Rect> b = bySegment.takeChangedParts();
  EXPECT_EQ(partsWhole, std::vector<Rect>(b.begin(), b.end()));
  // A line across 200 columns spans several 64-column bands, so more than one part is expected.
  EXPECT_GT(partsWhole.size(), 1u);
}

TEST(Surface, PolylinesJoinAndLeaveTheLastPointUnpainted) {
  const Point points[] = {{1, 1}, {5, 1}, {5, 4}, {2, 4}};
  // The shared corners appear once each, and the last point (2, 4) is absent.
  const PixelSet expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                             {5, 2}, {5, 3}, {5, 4}, {4, 4}, {3, 4}};
  Surface a(8, 6);
  // The position set here is neither used nor moved by polyline: the check below finds it
  // unchanged at (7, 5).
  a.moveTo(7, 5);
  a.polyline(points, 4, Pen{kRed});
  EXPECT_EQ(inked(a), expected);
  EXPECT_EQ(a.currentPosition(), (Point{7, 5}));

  Surface b(8, 6);
  b.moveTo(1, 1);
  // polylineTo starts from the current position (1, 1) and leaves the position at its last point,
  // (2, 4).
  b.polylineTo(points + 1, 3, Pen{kRed});
  EXPECT_EQ(inked(b), expected);
  EXPECT_EQ(b.currentPosition(), (Point{2, 4}));

  Surface c(8, 6);
  // A single point or no points forms no segment, so nothing is painted.
  c.polyline(points, 1, Pen{kRed});
  c.polyline(points, 0, Pen{kRed});
  EXPECT_TRUE(inked(c).empty());
}

TEST(Surface, ScrollShiftsAndFillsTheUncoveredStripWithTheBackground) {
  constexpr Rgb kBackground = rgb(0, 0, 9);
  const std::pair<std::int32_t, std::int32_t> shifts[] = {
      {-1, 0}, {1, 0}, {0, 1}, {0, -2}, {2, -1}, {-3, 2}, {4, 0}, {0, -3}, {-2000000000, 0}};
  for (auto [dx, dy] : shifts) {
    Surface s(4, 3, kBackground);
    for (std::int32_t y = 0; y < 3; ++y)
      for (std::int32_t x = 0; x < 4; ++x)
        s.setPixel(x, y, rgb(1, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)));
    s.scroll(dx, dy);
    for (std::int32_t y = 0; y < 3; ++y)
      for (std::int32_t x = 0; x < 4; ++x) {
        // These are computed in 64 bits because x - dx reaches about 2e9 for the largest shift,
        // which would overflow 32 bits.
        const std::int64_t sx = std::int64_t{x} - dx, sy = std::int64_t{y} - dy;
        const bool uncovered = sx < 0 || sx >= 4 || sy < 0 || sy >= 3;
        const Rgb expected =
            uncovered ? kBackground
                      : rgb(1, static_cast<std::uint8_t>(sx), static_cast<std::uint8_t>(sy));
        EXPECT_EQ(s.pixel(x, y), expected) << dx << "," << dy << " at " << x << "," << y;
      }
  }
}

struct Box {
  // Unlike Rect, these bounds are inclusive. The sentinels make the first inked pixel replace
  // them, and a surface with no ink keeps right and bottom at -1.
  std::int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box inkBox(const Surface& s) {
  Box b;
  for (auto [x, y] : inked(s)) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

// A text's box is its advances wide (the last column is spacing) and 13 rows tall; capitals
// and digits take rows 3 .. 10 of it.
TEST(Surface, TextIsPlacedByItsRightEdgeOrItsCentreAndTop) {
  struct Case {
    const char* text;
    TextAlign align;
  };
  const Case cases[] = {{"0", TextAlign::RightTop},      {"-130", TextAlign::RightTop},
                        {"dBFS", TextAlign::RightTop},   {"0kHz", TextAlign::CentreTop},
                        {"22kHz", TextAlign::CentreTop}, {"8", TextAlign::CentreTop}};
  for (const Case& c : cases) {
    Surface s(60, 30);
    s.textOut(30, 5, c.text, c.align);
    const std::int32_t width = font::textWidth(c.text);
    // RightTop puts the text's right edge at x. CentreTop subtracts half the width, using integer
    // division.
    const std::int32_t left = c.align == TextAlign::RightTop ? 30 - width : 30 - width / 2;
    const Box box = inkBox(s);
    EXPECT_EQ(box.left, left) << c.text;
    // The last column of each advance is spacing and the box is inclusive, so the ink ends two
    // columns before left + width.
    EXPECT_EQ(box.right, left + width - 2) << c.text;
    EXPECT_EQ(box.top, 5 + font::kCapTop) << c.text;
    EXPECT_EQ(box.bottom, 5 + font::kBaseline) << c.text;
  }
  Surface s(60, 30);
  s.textOut(30, 5, "gy", TextAlign::RightTop);
  // Descenders go below the baseline and reach the last row of the line height.
  EXPECT_EQ(inkBox(s).bottom, 5 + font::kLineHeight - 1);  // descenders use the last rows
}

TEST(Surface, TextIsClippedAtEveryEdge) {
  Surface s(10, 10);
  // Drawn from row -8, only the bottom rows reach the surface: the baseline falls on row 2.
  s.textOut(3, -8, "40k", TextAlign::RightTop);    // only the lowest rows show
  s.textOut(12, 6, "-130", TextAlign::CentreTop);  // partly right of the surface
  // At x = -2000000000 the whole text lies off the left edge. This checks the placement
  // arithmetic, which must not wrap onto the surface.
  s.textOut(-2000000000, 2, "dBFS", TextAlign::RightTop);
  s.textOut(5, 2000000000, "dBFS", TextAlign::CentreTop);
  const Box box = inkBox(s);
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, 9);
  EXPECT_EQ(box.top, 0);  // "40k"'s baseline row -8 + 10 = 2 and the rows above it
  // The text drawn from row 6 reaches the surface's last row, so it is clipped at the bottom edge
  // as well.
  EXPECT_EQ(box.bottom, 9);
}

TEST(Surface, EveryPrintableCharacterHasAGlyphInsideTheLine) {
  for (char c = 32; c <= 126; ++c) {
    const font::Glyph& g = font::glyphFor(c);
    // One column of spacing follows every glyph.
    EXPECT_EQ(g.advance, g.width + 1) << c;
    EXPECT_GE(g.width, 1) << c;
    EXPECT_LE(g.width, 7) << c;
    bool ink = false;
    for (std::uint16_t row : g.rows) {
      // Each row is a bit mask that must hold no bit at or beyond the glyph's width.
      EXPECT_EQ(row >> g.width, 0) << c;
      ink = ink || row != 0;
    }
    // Of the printable characters, only the space may be blank.
    EXPECT_EQ(ink, c != ' ') << c;
  }
  // A non-printable character is drawn with the glyph of '?'.
  EXPECT_EQ(font::glyphFor('\n').rows, font::glyphFor('?').rows);
}

TEST(Surface, MonochromeTurnsEveryColourButWhiteBlack) {
  Surface s(4, 1);
  // These two pixels are set before monochrome is switched on. Reading them back as black shows
  // that turning it on also converts what is already drawn, and that near-white counts as a
  // colour.
  s.setPixel(0, 0, kRed);
  s.setPixel(1, 0, rgb(254, 255, 255));
  s.setMonochrome(true);
  s.setPixel(2, 0, rgb(0, 208, 96));
  s.setPixel(3, 0, kWhite);
  EXPECT_EQ(s.pixel(0, 0), kBlack);
  EXPECT_EQ(s.pixel(1, 0), kBlack);
  EXPECT_EQ(s.pixel(2, 0), kBlack);
  EXPECT_EQ(s.pixel(3, 0), kWhite);
  // Turning monochrome off does not bring old colours back, but new colours are kept as given.
  s.setMonochrome(false);
  s.setPixel(0, 0, kRed);
  EXPECT_EQ(s.pixel(0, 0), kRed);
}

TEST(Surface, RepaintFillsWithTheBackground) {
  Surface s(3, 3, kBlack);
  s.fillRect(0, 0, 3, 3, Brush{kRed});
  // The background is changed after the fill, and repaint uses the new one.
  s.setBackground(rgb(0, 0, 1));
  s.repaint();
  EXPECT_EQ(inked(s, rgb(0, 0, 1)), PixelSet{});
}

// The box of the pixels that differ between two surfaces of one size.
Rect differing(const Surface& a, const Surface& b) {
  // Sentinels make the first differing pixel set every bound. If nothing differs, right stays -1
  // and an empty Rect is returned.
  Rect box{1 << 30, 1 << 30, -1, -1};
  for (std::int32_t y = 0; y < a.height(); ++y)
    for (std::int32_t x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right < 0 ? Rect{} : box;
}

// What a surface reports as changed is exactly the box of what an operation painted, clipped to
// the surface, and is forgotten once taken.
TEST(Surface, ChangedPartIsTheBoxOfWhatWasPainted) {
  struct Case {
    const char* what;
    // A plain function pointer suffices here because none of these lambdas capture anything.
    void (*paint)(Surface&);
    Rect changed;
  };
  // Steep line worked: from (3, 15) to (9, -40), dy = -55 is the major axis and row 0 is step 15,
  // where the offset is (180 + 55) / 110 = 2, giving x = 5 and so right = 6. Falling line: from
  // (10, 2) to (1, 8), the last step i = 8 has offset 105 / 18 = 5, giving row 7 and so bottom =
  // 8.
  const Case cases[] = {
      {"fill, clipped", [](Surface& s) { s.fillRect(-5, 3, 4, 100, Brush{kRed}); }, {0, 3, 4, 20}},
      {"pixel", [](Surface& s) { s.setPixel(7, 9, kRed); }, {7, 9, 8, 10}},
      {"pixel outside", [](Surface& s) { s.setPixel(30, 9, kRed); }, {}},
      {"horizontal line",
       [](Surface& s) {
         s.moveTo(2, 4);
         s.lineTo(12, 4, Pen{kRed});
       },
       {2, 4, 12, 5}},
      {"steep line leaving the top",
       [](Surface& s) {
         s.moveTo(3, 15);
         s.lineTo(9, -40, Pen{kRed});
       },
       {3, 0, 6, 16}},
      {"falling line",
       [](Surface& s) {
         s.moveTo(10, 2);
         s.lineTo(1, 8, Pen{kRed});
       },
       {2, 2, 11, 8}},
      {"polyline",
       [](Surface& s) {
         const Point points[] = {{1, 1}, {5, 18}, {18, 6}};
         s.polyline(points, 3, Pen{kRed});
       },
       {1, 1, 18, 19}},
      {"text",
       [](Surface& s) { s.textOut(19, 2, "8k", TextAlign::RightTop); },
       {19 - font::textWidth("8k"), 2, 19, 15}},
      {"scroll", [](Surface& s) { s.scroll(-1, 0); }, {0, 0, 20, 20}},
      {"repaint", [](Surface& s) { s.repaint(); }, {0, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    Surface surface(20, 20);
    // This black block gives the scroll something to move, so the scroll changes visible pixels.
    surface.fillRect(10, 10, 12, 12, Brush{kBlack});  // something for the scroll to move
    (void)surface.takeChanged();
    // A copy of the surface before painting, so the painted pixels can be found by comparison.
    const Surface before = surface;
    c.paint(surface);
    EXPECT_EQ(surface.takeChanged(), c.changed) << c.what;
    const Rect painted = differing(before, surface);
    // The reported box must contain every pixel that actually changed. Operations that change
    // nothing visible skip this check.
    if (!painted.empty()) {
      EXPECT_LE(c.changed.left, painted.left) << c.what;
      EXPECT_LE(c.changed.top, painted.top) << c.what;
      EXPECT_GE(c.changed.right, painted.right) << c.what;
      EXPECT_GE(c.changed.bottom, painted.bottom) << c.what;
    }
    // Taking the change clears it, so a second take returns an empty box.
    EXPECT_TRUE(surface.takeChanged().empty()) << c.what;
  }
}

TEST(Surface, ChangesAddUpUntilTaken) {
  Surface surface(20, 20);
  (void)surface.takeChanged();
  surface.setPixel(2, 3, kRed);
  surface.setPixel(9, 1, kRed);
  // The union of pixels (2, 3) and (9, 1) spans columns 2 .. 9 and rows 1 .. 3.
  EXPECT_EQ(surface.takeChanged(), (Rect{2, 1, 10, 4}));
}

// Per band of 64 columns: a peak in one band and a low trace in the others are told apart, and
// neighbours painted on the same rows come as one part.
TEST(Surface, ChangedPartsAreKeptPerBandOfColumns) {
  Surface surface(200, 100);
  (void)surface.takeChanged();
  surface.moveTo(0, 95);
  // The line paints x = 0 .. 199 on row 95, across the bands starting at 0, 64, 128 and 192.
  surface.lineTo(200, 95, Pen{kRed});             // across all four bands, one row
  surface.fillRect(70, 10, 80, 90, Brush{kRed});  // a tall peak in the second band
  const std::span<const Rect> parts = surface.takeChangedParts();
  // The second band joins the peak with the row, giving rows 10 .. 95. The bands at 128 and 192
  // share the same rows, so they come as one part.
  EXPECT_EQ(std::vector<Rect>(parts.begin(), parts.end()),
            (std::vector<Rect>{{0, 95, 64, 96}, {64, 10, 128, 96}, {128, 95, 200, 96}}));
  EXPECT_TRUE(surface.takeChangedParts().empty());
  // A repaint is reported as a single part covering the whole surface.
  surface.repaint();
  const std::span<const Rect> all = surface.takeChangedParts();
  EXPECT_EQ(std::vector<Rect>(all.begin(), all.end()), (std::vector<Rect>{{0, 0, 200, 100}}));
}

TEST(Surface, ResizeKeepsTheTopLeftAndFillsNewAreaWithTheBackground) {
  Surface surface(4, 3, kBlack);
  surface.setPixel(3, 2, kRed);
  // The background is set after construction, so the area added by the resize takes white, not the
  // black it was built with.
  surface.setBackground(kWhite);
  surface.resize(6, 5);
  EXPECT_EQ(surface.width(), 6);
  EXPECT_EQ(surface.height(), 5);
  EXPECT_EQ(surface.pixel(3, 2), kRed);
  EXPECT_EQ(surface.pixel(0, 0), kBlack);
  EXPECT_EQ(surface.pixel(4, 0), kWhite);
  EXPECT_EQ(surface.pixel(0, 3), kWhite);
  // A resize reports the whole new surface as changed.
  EXPECT_EQ(surface.takeChanged(), (Rect{0, 0, 6, 5}));
  surface.resize(2, 2);
  EXPECT_EQ(surface.pixel(1, 1), kBlack);
  // Column 2 is outside the 2 by 2 surface now, and a read outside returns black.
  EXPECT_EQ(surface.pixel(2, 1), kBlack);  // outside now
}

TEST(Surface, CroppedCopiesTheTopLeftPart) {
  Surface surface(10, 10);
  surface.setPixel(2, 1, kRed);
  surface.setPixel(5, 1, kRed);
  const Surface part = surface.cropped(4, 3);
  EXPECT_EQ(part.width(), 4);
  EXPECT_EQ(part.height(), 3);
  // Column 5 lies outside the 4-column crop, so only the pixel at (2, 1) survives.
  EXPECT_EQ(inked(part), (PixelSet{{2, 1}}));
  // The crop size is clamped to at most the source's size and at least one row.
  EXPECT_EQ(surface.cropped(50, 0).width(), 10);  // at most the whole, at least one row
  EXPECT_EQ(surface.cropped(50, 0).height(), 1);
}

// Every operation that may change a pixel moves the paint generation on; reading, taking the
// changes, copying and choosing colours leave it where it is.
TEST(Surface, EveryPaintMovesTheGenerationOn) {
  struct Case {
    const char* what;
    // A std::function is used because the polyline cases capture points by reference, which a
    // plain function pointer cannot hold.
    std::function<void(Surface&)> operation;
    bool paints;
  };
  const Point points[] = {{1, 1}, {5, 3}, {2, 6}};
  const Case cases[] = {
      {"fill", [](Surface& s) { s.fillRect(1, 1, 3, 3, Brush{kRed}); }, true},
      {"pixel", [](Surface& s) { s.setPixel(2, 2, kRed); }, true},
      {"line", [](Surface& s) { s.lineTo(7, 5, Pen{kRed}); }, true},
      {"polyline", [&](Surface& s) { s.polyline(points, 3, Pen{kRed}); }, true},
      {"polyline from here", [&](Surface& s) { s.polylineTo(points, 3, Pen{kRed}); }, true},
      {"scroll", [](Surface& s) { s.scroll(1, -2); }, true},
      {"text", [](Surface& s) { s.textOut(8, 0, "1k", TextAlign::RightTop); }, true},
      {"repaint", [](Surface& s) { s.repaint(); }, true},
      {"resize", [](Surface& s) { s.resize(s.width() + 1, s.height()); }, true},
      {"monochrome over colour", [](Surface& s) { s.setMonochrome(true); }, true},
      {"by hand", [](Surface& s) { s.writablePixels()[0] = kRed; }, true},
      {"reading", [](Surface& s) { (void)s.pixel(1, 1); }, false},
      {"taking the changes", [](Surface& s) { (void)s.takeChangedParts(); }, false},
      {"copying", [](Surface& s) { (void)s.cropped(3, 3); }, false},
      {"a background", [](Surface& s) { s.setBackground(kRed); }, false},
      {"a position", [](Surface& s) { s.moveTo(3, 3); }, false},
      {"the same size", [](Surface& s) { s.resize(s.width(), s.height()); }, false},
  };
  for (const Case& c : cases) {
    Surface surface(10, 8);
    // A coloured pixel gives the monochrome case something to convert.
    surface.setPixel(0, 0, kRed);
    const std::uint64_t before = surface.paintGeneration();
    c.operation(surface);
    EXPECT_EQ(surface.paintGeneration() != before, c.paints) << c.what;
  }
}

}  // namespace
}  // namespace kestrel
