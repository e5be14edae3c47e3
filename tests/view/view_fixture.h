// SPDX-License-Identifier: GPL-3.0-or-later
// A view over a fresh analyser on a simulated input, laid out at the design client area and
// drawing every block, driven one buffer at a time.
#pragma once

#include "capture/analyser_fixture.h"
#include "view/view.h"

namespace kestrel::testing {

struct ViewRig : AnalyserRig {
  explicit ViewRig(sim::Config config) : AnalyserRig(std::move(config)), view(*analyser) {
    analyser->setObserver(&view);
    view.resize(kDesignClientWidth, kDesignClientHeight);
  }
  ~ViewRig() { analyser->setObserver(&observer); }
  View view;
};

}  // namespace kestrel::testing
