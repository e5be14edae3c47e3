// SPDX-License-Identifier: GPL-3.0-or-later
// The layout on resize: the worked example at the design size, the plot's vertical scale at
// other heights, widening, and the sizes no real window reaches.
#include "view/layout.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// At the design client size of 1020 by 519 the plot is 948 by 387. The amplitude ruler (image1) is
// 40 wide to its left, so the plot starts at x 48. The frequency ruler (image2) starts at y 403 =
// 16 + 387, and it spans both the ruler and the plot: 40 + 948 = 988.
TEST(Layout, DesignClientAreaGivesTheWorkedExample) {
  const std::optional<Layout> l = layoutFor(1020, 519);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->groupBox4, (Place{8, 8, 1004, 443}));
  EXPECT_EQ(l->panel1, (Place{48, 16, 948, 387}));
  EXPECT_EQ(l->image1, (Place{8, 16, 40, 387}));
  EXPECT_EQ(l->image2, (Place{8, 403, 988, 33}));
  EXPECT_EQ(l->groupBox1, (Place{8, 457, 409, 57}));
  EXPECT_EQ(l->groupBox2, (Place{424, 457, 129, 57}));
  EXPECT_EQ(l->bandwidthLabel, (Place{560, 461, 179, 13}));
  EXPECT_EQ(l->startButton, (Place{744, 455, 73, 25}));
  EXPECT_EQ(l->deviceSelectCombo, (Place{560, 483, 257, 21}));
  EXPECT_EQ(l->selfTestCheckBox, (Place{832, 483, 225, 17}));
  EXPECT_EQ(levelsPerPixelFor(l->panel1.height), 46);  // 18022.4 / 387 = 46.57
}

// The expected values are 18022.4 divided by the height with the fraction dropped, never below 1:
// 549 rows give 32.83, so 32, and 18023 rows or a million still give 1.
TEST(Layout, PlotHeightGivesTheVerticalScale) {
  struct Case {
    std::int32_t plotHeight, levelsPerPixel;
  };
  const Case cases[] = {{206, 87},  {387, 46},  {549, 32},  {869, 20},
                        {1200, 15}, {18022, 1}, {18023, 1}, {1'000'000, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(levelsPerPixelFor(c.plotHeight), c.levelsPerPixel) << c.plotHeight;
    // The client height that gives this plot.
    const std::optional<Layout> l = layoutFor(1020, c.plotHeight + 132);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->panel1.height, c.plotHeight);
    EXPECT_EQ(l->image1.height, c.plotHeight);
  }
}

// The 600 extra columns go only to the group box, the plot and the frequency ruler. Once those
// three widths are set back, the layouts compare equal, so no position or height moves.
TEST(Layout, WideningChangesOnlyWidths) {
  const Layout narrow = *layoutFor(1020, 519);
  Layout wide = *layoutFor(1620, 519);
  EXPECT_EQ(wide.groupBox4.width, narrow.groupBox4.width + 600);
  EXPECT_EQ(wide.panel1.width, narrow.panel1.width + 600);
  EXPECT_EQ(wide.image2.width, narrow.image2.width + 600);
  wide.groupBox4.width = narrow.groupBox4.width;
  wide.panel1.width = narrow.panel1.width;
  wide.image2.width = narrow.image2.width;
  EXPECT_EQ(wide, narrow);
}

// The fixed margins are 72 columns and 132 rows, so a 948 by 387 plot should come back as the 1020
// by 519 client area. The 1 by 1 case reaches the smallest layout.
TEST(Layout, ClientSizeForAPlotIsTheInverse) {
  for (auto [w, h] : {std::pair{948, 387}, std::pair{1, 1}, std::pair{1024, 600}}) {
    const ClientSize client = clientSizeForPlot(w, h);
    const std::optional<Layout> l = layoutFor(client.width, client.height);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->panel1.width, w);
    EXPECT_EQ(l->panel1.height, h);
    EXPECT_EQ(l->image2.width, w + l->image1.width);
  }
}

// With 72 columns and 132 rows taken by the controls, 73 by 133 is the smallest client area that
// still leaves a 1 by 1 plot.
TEST(Layout, NoRoomForThePlotGivesNoLayout) {
  EXPECT_FALSE(layoutFor(1020, 132));  // a plot of 0 rows
  EXPECT_FALSE(layoutFor(72, 519));    // of 0 columns
  EXPECT_FALSE(layoutFor(-5, -5));
  EXPECT_TRUE(layoutFor(73, 133));
}

// These places differ from what layoutFor gives at the design size: the plot is 689 by 385, and
// the rulers are 1200 rows and 2600 columns long.
TEST(Layout, DesignPlacesBeforeTheFirstResize) {
  const Layout d = designLayout();
  EXPECT_EQ(d.panel1, (Place{48, 16, 689, 385}));
  EXPECT_EQ(d.image1, (Place{8, 16, 40, 1200}));
  EXPECT_EQ(d.image2, (Place{8, 400, 2600, 33}));
}

}  // namespace
}  // namespace kestrel
