// SPDX-License-Identifier: GPL-3.0-or-later
// Choices to and from the settings and the View's commands.
#include "view/choices.h"

#include "view/view.h"

namespace kestrel {

// Gives the choice that matches the setting of this kind held in s, through that kind's own
// conversion; kestrel-snapshot looks up the window's menu action for it this way.
Choice heldChoice(const Settings& s, SettingKind kind) {
  switch (kind) {
    case SettingKind::AmpScale:
      return ampScaleChoice(s.ampScale);
    case SettingKind::Weighting:
      return weightingChoice(s.weighting);
    case SettingKind::FreqScale:
      return freqScaleChoice(s.freqScale);
    case SettingKind::Visualisation:
      return visualisationChoice(s.visualisation);
    case SettingKind::SampleRate:
      return sampleRateChoice(s.sampleRate);
    case SettingKind::FftBits:
      return fftBitsChoice(s.fftBits);
    case SettingKind::Window:
      return windowChoice(s.window);
  }
  // Reached only when kind is outside the named cases; the choice then carries value 0.
  return {kind, 0};
}

// The inverse direction: hands the choice's value to the View setter of its kind, casting it back
// to the enum for visualisation and window; an unnamed kind changes nothing.
void choose(View& view, Choice c) {
  switch (c.kind) {
    case SettingKind::AmpScale:
      view.setAmplitudeScale(c.value);
      return;
    case SettingKind::Weighting:
      view.setWeighting(c.value);
      return;
    case SettingKind::FreqScale:
      view.setFrequencyScale(c.value);
      return;
    case SettingKind::Visualisation:
      view.setVisualisation(static_cast<Visualisation>(c.value));
      return;
    case SettingKind::SampleRate:
      view.setSampleRate(c.value);
      return;
    case SettingKind::FftBits:
      view.changeFftSize(c.value);
      return;
    case SettingKind::Window:
      view.setWindow(static_cast<WindowFunction>(c.value));
      return;
  }
}

}  // namespace kestrel
