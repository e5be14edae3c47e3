// SPDX-License-Identifier: GPL-3.0-or-later
// The window's menus, item by item.
#include "app/menu_table.h"

#include "app/tform1.h"

namespace kestrel::app {

namespace {

using F = TForm1;

// group sets the weighting items apart from the scale items within one menu. The Amplitude scale
// table gives the weightings group 1, while the scales take the default group 0.
constexpr MenuItemRow radio(QAction* F::*member, const char* name, const char* caption,
                            void (F::*handler)(), Choice choice, int group = 0) {
  return {member, name, caption, handler, ItemKind::Radio, choice, group};
}

constexpr MenuItemRow command(QAction* F::*member, const char* name, const char* caption,
                              void (F::*handler)()) {
  // The fields after the kind take the defaults that MenuItemRow gives them, so a command carries
  // no choice and no group.
  return {member, name, caption, handler, ItemKind::Command};
}

constexpr MenuItemRow check(QAction* F::*member, const char* name, const char* caption,
                            void (F::*handler)(), bool checkedAtStart) {
  // checkedAtStart is not among the fields filled by the brace list, which stops at the kind, so
  // it is set by name afterwards.
  MenuItemRow row{member, name, caption, handler, ItemKind::Check};
  row.checkedAtStart = checkedAtStart;
  return row;
}

constexpr MenuItemRow withShortcut(MenuItemRow row, const char* shortcut) {
  // withShortcut, separated and disabled each take a row by value and return a changed copy, so
  // they nest around a row, as in withShortcut(command(...), "F5").
  row.shortcut = shortcut;
  return row;
}

// After a separator.
constexpr MenuItemRow separated(MenuItemRow row) {
  // The separator goes above the marked row. On Zero-weighted, this puts the break between "135dB
  // logarithmic" and the weightings.
  row.separatorBefore = true;
  return row;
}

// Greyed for the whole run.
constexpr MenuItemRow disabled(MenuItemRow row) {
  // A disabled row is still listed with its choice and handler. The 2kHz and 4kHz rates and the
  // stereo vector analyser appear greyed.
  row.enabled = false;
  return row;
}

// Each row names the TForm1 action member and the object name spelled the same, then the caption,
// the click handler and the choice it selects. The linear scales pass their factor to
// ampScaleChoice, from 1 to 32, and the compressed and logarithmic scales pass the kAmp constants.
const MenuItemRow kAmplitude[] = {
    radio(&F::x1linear1, "x1linear1", "x1 linear", &F::x1linear1Click, ampScaleChoice(1)),
    radio(&F::x2linear1, "x2linear1", "x2 linear", &F::x2linear1Click, ampScaleChoice(2)),
    radio(&F::x4linear1, "x4linear1", "x4 linear", &F::x4linear1Click, ampScaleChoice(4)),
    radio(&F::x8linear1, "x8linear1", "x8 linear", &F::x8linear1Click, ampScaleChoice(8)),
    radio(&F::x16linear1, "x16linear1", "x16 linear", &F::x16linear1Click, ampScaleChoice(16)),
    radio(&F::x32linear1, "x32linear1", "x32 linear", &F::x32linear1Click, ampScaleChoice(32)),
    radio(&F::squarerootcompressed1, "squarerootcompressed1", "square-root compressed",
          &F::squarerootcompressed1Click, ampScaleChoice(kAmpSqrt)),
    radio(&F::N100dBlogarithmic1, "N100dBlogarithmic1", "100dB logarithmic",
          &F::N100dBlogarithmic1Click, ampScaleChoice(kAmp100dB)),
    radio(&F::N135dBlogarithmic1, "N135dBlogarithmic1", "135dB logarithmic",
          &F::N135dBlogarithmic1Click, ampScaleChoice(kAmp135dB)),
    // The weighting is a second column of the menu; a menu here has one column, so a separator
    // stands for the break.
    separated(radio(&F::ZeroWeighted1, "ZeroWeighted1", "Zero-weighted", &F::ZeroWeighted1Click,
                    weightingChoice(kWeightingNone), 1)),
    radio(&F::Aweighted1, "Aweighted1", "A-weighted", &F::Aweighted1Click,
          weightingChoice(kWeightingA), 1),
};

// freqScaleChoice takes the stretch factor, 1, 2 or 3, or kFreqLog for the logarithmic scale.
const MenuItemRow kFrequency[] = {
    radio(&F::HNormal1, "HNormal1", "Normal", &F::HNormal1Click, freqScaleChoice(1)),
    radio(&F::HStretchedx21, "HStretchedx21", "Stretched x2", &F::HStretchedx21Click,
          freqScaleChoice(2)),
    radio(&F::HStretchedx31, "HStretchedx31", "Stretched x3", &F::HStretchedx31Click,
          freqScaleChoice(3)),
    radio(&F::HLogarithmic1, "HLogarithmic1", "Logarithmic", &F::HLogarithmic1Click,
          freqScaleChoice(kFreqLog)),
};

// Four spectrum and spectrogram views can be picked. The stereo vector analyser is listed but
// greyed by disabled.
const MenuItemRow kVisualisation[] = {
    radio(&F::Spectrograph1, "Spectrograph1", "Spectrograph", &F::Spectrograph1Click,
          visualisationChoice(Visualisation::Spectrograph)),
    radio(&F::SpectrographAve1, "SpectrographAve1", "Spectrograph with average",
          &F::SpectrographAve1Click, visualisationChoice(Visualisation::SpectrographAverage)),
    radio(&F::Spectrogram2, "Spectrogram2", "Spectrogram (H)", &F::Spectrogram2Click,
          visualisationChoice(Visualisation::SpectrogramH)),
    radio(&F::SpectrogramV1, "SpectrogramV1", "Spectrogram (V)", &F::SpectrogramV1Click,
          visualisationChoice(Visualisation::SpectrogramV)),
    disabled(radio(&F::Stereovec1, "Stereovec1", "Stereo vector analyser ", &F::Stereovec1Click,
                   visualisationChoice(Visualisation::StereoVector))),
};

// Rates are given to sampleRateChoice in hertz, so "22.05kHz" passes 22050. The two lowest rates
// are bracketed in their captions and greyed.
const MenuItemRow kSampleRate[] = {
    disabled(radio(&F::N2kHz1, "N2kHz1", "(2kHz)", &F::N2kHz1Click, sampleRateChoice(2000))),
    disabled(radio(&F::N4kHz1, "N4kHz1", "(4kHz)", &F::N4kHz1Click, sampleRateChoice(4000))),
    radio(&F::N8kHz1, "N8kHz1", "8kHz", &F::N8kHz1Click, sampleRateChoice(8000)),
    radio(&F::N16kHz1, "N16kHz1", "16kHz", &F::N16kHz1Click, sampleRateChoice(16000)),
    radio(&F::N2205kHz1, "N2205kHz1", "22.05kHz", &F::N2205kHz1Click, sampleRateChoice(22050)),
    radio(&F::N24kHz1, "N24kHz1", "24kHz", &F::N24kHz1Click, sampleRateChoice(24000)),
    radio(&F::N32kHz1, "N32kHz1", "32kHz", &F::N32kHz1Click, sampleRateChoice(32000)),
    radio(&F::N441kHz1, "N441kHz1", "44.1kHz", &F::N441kHz1Click, sampleRateChoice(44100)),
    radio(&F::N48kHz1, "N48kHz1", "48kHz", &F::N48kHz1Click, sampleRateChoice(48000)),
};

// fftBitsChoice takes the base-2 logarithm of the size: 10 gives 1024, 11 gives 2048 and 12 gives
// 4096. The ampersand makes the leading digit each item's mnemonic.
const MenuItemRow kFftSize[] = {
    radio(&F::N10241, "N10241", "&1024", &F::N10241Click, fftBitsChoice(10)),
    radio(&F::N20481, "N20481", "&2048", &F::N20481Click, fftBitsChoice(11)),
    radio(&F::N40961, "N40961", "&4096", &F::N40961Click, fftBitsChoice(12)),
};

// Each row selects one WindowFunction, and the three are exclusive radio items in group 0.
const MenuItemRow kWindow[] = {
    radio(&F::Hanningraisedcosine1, "Hanningraisedcosine1", "Hanning (raised cosine)",
          &F::Hanningraisedcosine1Click, windowChoice(WindowFunction::Hanning)),
    radio(&F::KaiserBessel1, "KaiserBessel1", "Kaiser-Bessel (beta)", &F::KaiserBessel1Click,
          windowChoice(WindowFunction::KaiserBessel)),
    radio(&F::Flattop1, "Flattop1", "Flat-top (ISO)", &F::Flattop1Click,
          windowChoice(WindowFunction::FlatTop)),
};

// Of the check items, only Cursor readout starts ticked. The separators split the menu into
// markers, hold and freeze, reference A, reference B, saving and copying, and the Measurements
// window. Shortcuts are given to Marker to peak (F5), Next peak (F6), Clear markers (Esc) and
// Freeze (F8).
const MenuItemRow kMeasure[] = {
    check(&F::CursorReadout1, "CursorReadout1", "Cursor readout", &F::CursorReadout1Click, true),
    withShortcut(
        command(&F::MarkerToPeak1, "MarkerToPeak1", "Marker to peak", &F::MarkerToPeak1Click),
        "F5"),
    withShortcut(command(&F::NextPeak1, "NextPeak1", "Next peak", &F::NextPeak1Click), "F6"),
    check(&F::PeakMarker1, "PeakMarker1", "Peak marker", &F::PeakMarker1Click, false),
    withShortcut(
        command(&F::ClearMarkers1, "ClearMarkers1", "Clear markers", &F::ClearMarkers1Click),
        "Esc"),
    separated(check(&F::PeakHold1, "PeakHold1", "Peak hold", &F::PeakHold1Click, false)),
    command(&F::ResetHold1, "ResetHold1", "Reset hold", &F::ResetHold1Click),
    withShortcut(check(&F::Freeze1, "Freeze1", "Freeze", &F::Freeze1Click, false), "F8"),
    separated(command(&F::StoreA1, "StoreA1", "Store as A", &F::StoreA1Click)),
    check(&F::ShowA1, "ShowA1", "Show A", &F::ShowA1Click, false),
    command(&F::ClearA1, "ClearA1", "Clear A", &F::ClearA1Click),
    command(&F::SaveReferenceA1, "SaveReferenceA1", "Save reference A...",
            &F::SaveReferenceA1Click),
    command(&F::LoadReferenceA1, "LoadReferenceA1", "Load reference A...",
            &F::LoadReferenceA1Click),
    separated(command(&F::StoreB1, "StoreB1", "Store as B", &F::StoreB1Click)),
    check(&F::ShowB1, "ShowB1", "Show B", &F::ShowB1Click, false),
    command(&F::ClearB1, "ClearB1", "Clear B", &F::ClearB1Click),
    command(&F::SaveReferenceB1, "SaveReferenceB1", "Save reference B...",
            &F::SaveReferenceB1Click),
    command(&F::LoadReferenceB1, "LoadReferenceB1", "Load reference B...",
            &F::LoadReferenceB1Click),
    separated(
        command(&F::SaveSpectrum1, "SaveSpectrum1", "Save spectrum...", &F::SaveSpectrum1Click)),
    command(&F::SavePicture1, "SavePicture1", "Save picture...", &F::SavePicture1Click),
    command(&F::CopyPicture1, "CopyPicture1", "Copy picture", &F::CopyPicture1Click),
    separated(
        command(&F::Measurements1, "Measurements1", "Measurements...", &F::Measurements1Click)),
};

// Three plain commands, each opening a box from its handler.
const MenuItemRow kHelp[] = {
    command(&F::Devicecapabilities1, "Devicecapabilities1", "&System audio device capabilities...",
            &F::Devicecapabilities1Click),
    command(&F::Releasenotes1, "Releasenotes1", "&Release notes...", &F::Releasenotes1Click),
    command(&F::About1, "About1", "&About...", &F::About1Click),
};

// Each row but one names a submenu member and its item table, with a null action. The Mixer row
// instead leaves the submenu null and its items empty, and fills the action member and a handler,
// so it acts as a command placed directly on the bar.
const MenuBarRow kMenuBar[] = {
    {&F::Scales1, nullptr, "Scales1", "&Amplitude scale", kAmplitude},
    {&F::Horizontalscale1, nullptr, "Horizontalscale1", "&Frequency scale", kFrequency},
    {nullptr,
     &F::LaunchRecordingmixer1,
     "LaunchRecordingmixer1",
     "&Mixer...",
     {},
     &F::LaunchRecordingmixer1Click},
    {&F::Spectrogram1, nullptr, "Spectrogram1", "&Visualisation", kVisualisation},
    {&F::Samplerate1, nullptr, "Samplerate1", "Sample &rate", kSampleRate},
    {&F::F1, nullptr, "F1", "FF&T size", kFftSize},
    {&F::FFTWindow1, nullptr, "FFTWindow1", "FFT &Window", kWindow},
    {&F::Measure1, nullptr, "Measure1", "M&easure", kMeasure},
    {&F::Help1, nullptr, "Help1", "&Help", kHelp},
};

}  // namespace

std::span<const MenuBarRow> menuBarTable() {
  // The span views the file's static array, so it stays valid for the whole run and nothing is
  // copied.
  return kMenuBar;
}

}  // namespace kestrel::app
