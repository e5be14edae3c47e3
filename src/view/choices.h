// SPDX-License-Identifier: GPL-3.0-or-later
// What a menu item of the settings chooses: one setting and the value it takes. The window's
// menus mark the item whose choice the settings hold, and choosing it runs the View's command.
#pragma once

#include <cstdint>

#include "analysis/settings.h"

namespace kestrel {

class View;

enum class SettingKind {
  AmpScale,
  Weighting,
  FreqScale,
  Visualisation,
  SampleRate,
  FftBits,
  Window
};

struct Choice {
  SettingKind kind;
  std::int32_t value;  // the setting's code; an enumerator's underlying value
  friend constexpr bool operator==(const Choice&, const Choice&) = default;
};

constexpr Choice ampScaleChoice(std::int32_t v) {
  return {SettingKind::AmpScale, v};
}
constexpr Choice weightingChoice(std::int32_t v) {
  return {SettingKind::Weighting, v};
}
constexpr Choice freqScaleChoice(std::int32_t v) {
  return {SettingKind::FreqScale, v};
}
constexpr Choice visualisationChoice(Visualisation v) {
  return {SettingKind::Visualisation, static_cast<std::int32_t>(v)};
}
constexpr Choice sampleRateChoice(std::int32_t hz) {
  return {SettingKind::SampleRate, hz};
}
constexpr Choice fftBitsChoice(std::int32_t bits) {
  return {SettingKind::FftBits, bits};
}
constexpr Choice windowChoice(WindowFunction w) {
  return {SettingKind::Window, static_cast<std::int32_t>(w)};
}

// The choice of kind that settings holds.
Choice heldChoice(const Settings& settings, SettingKind kind);

// Whether settings holds the choice (its item carries the mark).
inline bool isChosen(const Settings& settings, Choice choice) {
  return heldChoice(settings, choice.kind) == choice;
}

// Runs the View's command for the choice, with every effect that command has.
void choose(View& view, Choice choice);

}  // namespace kestrel
