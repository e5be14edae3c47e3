// SPDX-License-Identifier: GPL-3.0-or-later
// The About text and the release notes: a heading, what the program does, the history of its
// releases, technical notes on the displays, its known limitations and where to read more.
#include "app/help_texts.h"

namespace kestrel::app {

namespace {
// The heading names the analyser's version; the window's title carries the build's own.
constexpr std::string_view kHeading = "Kestrel v3.8";

// The three spaces indent the project page under its "See also" line, the same in both texts.
std::string pageLine() {
  return "   " + std::string(kProjectPage);
}
}  // namespace

// The text is built once, on the first call, into a function-local static and returned by
// reference, so the reference stays valid for the rest of the run. std::string(kHeading) comes
// first because a string_view cannot be joined to a literal with +. The adjacent literals after it
// are merged by the compiler into one, and pageLine() is appended last.
const std::string& aboutText() {
  static const std::string text =
      std::string(kHeading) +
      "\n"
      "\n"
      "Samples an audio input stream in 16-bit stereo,\n"
      "then uses a Fast Fourier Transform to yield the spectral analysis in real-time.\n"
      "\n"
      "See also\n" +
      pageLine();
  return text;
}

// Built the same way as aboutText. Adjacent literals are merged at compile time, so a line split
// across two literals (such as "...the spectral\n" followed by " analysis") breaks only where a
// "\n" appears. One leading space marks an entry and two mark its continuation.
const std::string& releaseNotesText() {
  static const std::string text =
      std::string(kHeading) +
      "\n"
      "\n"
      "Samples an audio input stream in 16-bit stereo, then uses a Fast Fourier Transform to yield "
      "the spectral\n"
      " analysis in real time.\n"
      "\n"
      "v3.8 (November 2026)\n"
      " Self-test signal: a 1-2 kHz sweep at 0 dBFS replaces the input, to demonstrate the chain.\n"
      " Integer-arithmetic parameters tuned: spurious responses that stood at about -110 dBFS now\n"
      "  lie down in the noise floor.\n"
      "\n"
      "v3.7 (August 2026)\n"
      " Long-time RMS average, drawn in grey under the live spectrum.\n"
      " A-weighting now applies properly to every visualisation.\n"
      "\n"
      "v3.6 (May 2026)\n"
      " FFT size selectable: 1024, 2048 or 4096 samples.\n"
      " The logarithmic frequency scale is now right at sample rates other than 44.1 kHz.\n"
      "\n"
      "v3.5 (February 2026, not released publicly)\n"
      " A first, very basic stereo vector analyser. Its axes carry no labels, and it ignores the\n"
      "  amplitude scale and the analysed channel.\n"
      "\n"
      "v3.4 (November 2025)\n"
      " Stereo input, with a level bar for each channel.\n"
      " Fixes to the linear vertical scales.\n"
      " The spectrograms no longer show a wrong frequency scale.\n"
      " More sample rates.\n"
      "\n"
      "v3.3 (August 2025)\n"
      " Spectrogram visualisations (experimental).\n"
      " Sample rate selectable: 32, 44.1 or 48 kHz.\n"
      "\n"
      "Technical info:\n"
      " Peak-level bargraph shows the difference between the most positive-going and most\n"
      "  negative-going peak in a sound sample. 'Clip' indicates onset of ADC clipping, ie\n"
      "  sample values of +32767 or -32768 being present.\n"
      "\n"
      " The vertical amplitude scale runs to 32768. For the linear scales, each small tick "
      "represents\n"
      "  1024, i.e. 1/32nd of full-scale. Large ticks represent 4096, i.e. 1/8th of full-scale.\n"
      "  Note that it is numerically only possible for one frequency to reach full-scale without "
      "clipping\n"
      "  if no other frequency components are present.\n"
      "\n"
      " Spectrum obtained using a 1024, 2048 or 4096-sample FFT with a Hanning (raised cosine) "
      "window-function.\n"
      "\n"
      "\n"
      "Known bugs/limitations:\n"
      " * The scrolling display used to be drawn straight onto the screen, so it could vanish\n"
      "   behind other windows and menus. Fixed: the picture is now kept, and nothing that covers\n"
      "   the window erases it.\n"
      " * The input list used to hold its selection by position, so a sound device added or\n"
      "   removed while the program was idle could change the input recorded. Fixed: the chosen\n"
      "   input is followed by name; if it goes away it is marked \"(unavailable)\" and Start\n"
      "   asks for another.\n"
      " * The Mixer command opens the desktop's recording mixer (pavucontrol or pwvucontrol), or\n"
      "   alsamixer in a terminal; it may not show the selected input on its own.\n"
      "\n"
      "See also\n" +
      pageLine();
  // Every call returns the same static string. Nothing in it can change between calls, since
  // kHeading and kProjectPage are compile-time constants.
  return text;
}

}  // namespace kestrel::app
