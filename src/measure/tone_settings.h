// SPDX-License-Identifier: GPL-3.0-or-later
// What the tone analyser measures: the analysed channel, the fundamental, the band and how long
// the powers are averaged. Held as one value, as the window's menus and the tool's options set it.
#pragma once

#include <optional>

#include "analysis/settings.h"

namespace kestrel::measure {

enum class Band {
  Audio,  // "20 Hz – 20 kHz", clipped to the Nyquist frequency
  Full,   // "Full band": 0 Hz to the Nyquist frequency
};

enum class Averaging {
  OneBlock,     // "1 block": the latest transform alone
  OneSecond,    // "1 s"
  FiveSeconds,  // "5 s"
  UntilReset,   // "Until reset"
};

struct ToneSettings {
  ChannelMode channel = ChannelMode::Sum;
  // Empty for "Auto" (the strongest component in the band); else the tone is looked for within
  // two bins of this frequency.
  std::optional<double> fundamentalHz;
  Band band = Band::Audio;
  Averaging averaging = Averaging::OneSecond;

  friend bool operator==(const ToneSettings&, const ToneSettings&) = default;
};

}  // namespace kestrel::measure
