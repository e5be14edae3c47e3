// SPDX-License-Identifier: GPL-3.0-or-later
// The layout on resize: the plot grows with the window, the bottom row follows its lower edge.
#include "view/layout.h"

#include "analysis/numeric.h"
#include "base/contract.h"

namespace kestrel {

Layout designLayout() {
  Layout design;
  design.groupBox4 = {8, 8, 745, 441};
  design.image1 = {8, 16, 40, 1200};
  design.panel1 = {48, 16, 689, 385};
  design.image2 = {8, 400, 2600, 33};
  design.groupBox1 = {8, 456, 409, 57};
  design.groupBox2 = {424, 456, 129, 57};
  design.bandwidthLabel = {560, 456, 179, 13};
  design.startButton = {744, 456, 73, 25};
  design.deviceSelectCombo = {560, 488, 257, 21};
  design.selfTestCheckBox = {832, 488, 225, 17};
  return design;
}

std::optional<Layout> layoutFor(std::int32_t clientWidth, std::int32_t clientHeight) {
  Layout l = designLayout();
  // In this order; each step uses the sizes the steps before it set. Lefts never change.
  l.groupBox1.top = clientHeight - 62;
  l.groupBox2.top = clientHeight - 62;
  l.bandwidthLabel.top = clientHeight - 58;
  l.startButton.top = clientHeight - 64;
  l.deviceSelectCombo.top = clientHeight - 36;
  l.selfTestCheckBox.top = clientHeight - 36;
  l.groupBox4.width = clientWidth - 16;
  l.groupBox4.height = clientHeight - 76;
  l.panel1.width = l.groupBox4.width - l.image1.width - 16;
  l.panel1.height = l.groupBox4.height - 56;
  l.image1.height = l.panel1.height;
  l.image2.width = l.groupBox4.width - 16;
  l.image2.top = l.panel1.top + l.panel1.height;
  if (l.panel1.width <= 0 || l.panel1.height <= 0) return std::nullopt;
  return l;
}

std::int32_t levelsPerPixelFor(std::int32_t plotHeight) {
  KESTREL_EXPECTS(plotHeight > 0);
  const std::int64_t lpp = truncToInt64(18022.4L / plotHeight);
  return lpp < 1 ? 1 : static_cast<std::int32_t>(lpp);
}

}  // namespace kestrel
