// SPDX-License-Identifier: GPL-3.0-or-later
// The capabilities report over the simulated driver's records: each kind of device and line as
// the report shows it, and names shown whole on one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/drivers/simulated/simulated_driver.h"
#include "diagnostics/capabilities_report.h"

namespace kestrel {
namespace {

using Lines = std::vector<std::string>;

// The whole report for these section bodies.
Lines expectedReport(const Lines& outputs, const Lines& inputs, const Lines& mixers) {
  // The introduction and waveOut heading come first; the three section bodies are spliced in after
  // it. Each later heading is preceded by an empty line, so a section with no devices still keeps
  // its heading.
  Lines lines = {
      "The following information reveals how Windows' audio API views the audio capabilities of "
      "your computer. Such information may be useful for debugging purposes.",
      "For a detailed explanation of what this stuff means, see the Windows Multimedia API "
      "documentation for functions waveInGetDevCaps(), mixerGetDevCaps(), mixerGetLineInfo() "
      "etc., or Google-search for them on MSDN.",
      "",
      "*** waveOut devices ***",
  };
  // Output lines follow the waveOut heading directly, with no empty line between them.
  lines.insert(lines.end(), outputs.begin(), outputs.end());
  lines.insert(lines.end(), {"", "*** waveIn devices ***"});
  lines.insert(lines.end(), inputs.begin(), inputs.end());
  lines.insert(lines.end(), {"", "*** 'Mixer' devices ***"});
  lines.insert(lines.end(), mixers.begin(), mixers.end());
  return lines;
}

// Only the name, support bits and packed volume are set; every other field of sim::OutputDevice
// keeps its default.
sim::OutputDevice output(const char* name, std::uint32_t support, std::uint32_t volume) {
  sim::OutputDevice device;
  device.name = name;
  device.support = support;
  device.volume = volume;
  return device;
}

// Takes a std::string, so kLongName reaches the device whole rather than through a C string.
sim::InputDevice input(std::string name, std::uint32_t formats) {
  sim::InputDevice device;
  device.name = std::move(name);
  device.formats = formats;
  return device;
}

// Multibyte letters, a dash and an emoji in one long name. The expected lines carry it unchanged,
// so the report must neither shorten it nor cut it inside a character.
const std::string kLongName =
    "Ünïcödé Äudio Ïnterface — Analog Stereo Duplex 🎤 Mikrofon (Rückseite) für die Überwachung "
    "des Aufnahmepegels";

// Short names for the capability bits the cases combine.
constexpr std::uint32_t kAccurate = WAVECAPS_SAMPLEACCURATE;
constexpr std::uint32_t kVolume = WAVECAPS_VOLUME;
constexpr std::uint32_t kLr = WAVECAPS_LRVOLUME;

TEST(CapabilitiesReport, EachKindOfDeviceAsTheReportShowsIt) {
  // Each case gives the simulated devices, plus the body lines expected under each of the three
  // headings.
  struct Case {
    const char* what;
    std::vector<sim::OutputDevice> outputDevices;
    std::vector<sim::InputDevice> inputDevices;
    std::vector<sim::Mixer> mixerDevices;
    Lines outputs, inputs, mixers;
  };
  // The third and fourth fields reach the report as the channel count and the control count ("3
  // Controls"). The connections are filled in on the next line.
  sim::MixerLineSpec recording{"Recording Control", MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, 3, {}};
  // Connections show as two-space-indented "i/p" lines with their channel count. Their control
  // counts do not appear in the expected lines.
  recording.connections = {{"Line", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, 1, {}},
                           {"Mic", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 1, 2, {}}};
  // With no connections, the destination still shows "(0 'connections')" and no "i/p" lines.
  const sim::MixerLineSpec speakers{
      "Volume Control", MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, 1, {}};
  // An undefined destination type gets no tag, leaving "Master  :" with nothing between the two
  // spaces and the colon.
  const sim::MixerLineSpec other{"Master", MIXERLINE_COMPONENTTYPE_DST_UNDEFINED, 2, 0, {}};

  std::vector<Case> cases;
  // No device of any kind. This is the only case where the loop also expects the sound-server
  // line.
  cases.push_back({"no devices at all", {}, {}, {}, {}, {}, {}});
  // Without kVolume, the volume field never shows, even at 0xFFFFFFFF; only the sample-accurate
  // claim or its warning does. Every output ends with an empty line.
  cases.push_back({"outputs without volume control",
                   {output("HDMI", kAccurate, 0xFFFFFFFF), output("USB", 0, 0xFFFFFFFF)},
                   {},
                   {},
                   {"HDMI", " - Claims sample-accurate position information", "", "USB",
                    " - /!\\ Does NOT claim sample-accurate position information", ""},
                   {},
                   {}});
  // With kLr, the low word is L and the high word is R, both in lower-case hex: 0xFFFFFFFF gives
  // L:0xffff R:0xffff.
  cases.push_back({"independent L/R at full volume",
                   {output("Speakers", kVolume | kLr | kAccurate, 0xFFFFFFFF)},
                   {},
                   {},
                   {"Speakers", " - Supports volume control (L/R independent)",
                    " - Present volume: L:0xffff R:0xffff",
                    " - Claims sample-accurate position information", ""},
                   {},
                   {}});
  // "%#x" prints a zero without its 0x; one volume shows the left (low) word only.
  cases.push_back({"zero volumes and one volume for both channels",
                   {output("Left muted", kVolume | kLr, 0x80000000),
                    output("Mono", kVolume, 0x12340000), output("Mono half", kVolume, 0xFFFF8000)},
                   {},
                   {},
                   {"Left muted", " - Supports volume control (L/R independent)",
                    " - Present volume: L:0 R:0x8000",
                    " - /!\\ Does NOT claim sample-accurate position information", "", "Mono",
                    " - Supports volume control", " - Present volume: 0",
                    " - /!\\ Does NOT claim sample-accurate position information", "", "Mono half",
                    " - Supports volume control", " - Present volume: 0x8000",
                    " - /!\\ Does NOT claim sample-accurate position information", ""},
                   {},
                   {}});
  // Only 16-bit formats are listed, one rate line per rate. "Some" traces as 1S16 giving 11.025kHz
  // stereo, 2M08 giving an empty 22.050kHz line, and 4M16 giving 44.100kHz mono. "None" and
  // "Above" (0xF000) show the name alone, while 8-bit-only "Eight" shows three empty rate lines.
  cases.push_back(
      {"inputs: no formats, every format, 8-bit only, some 16-bit, bits above",
       {},
       {input("None", 0), input("All", kAllWaveFormats),
        input("Eight", WAVE_FORMAT_1M08 | WAVE_FORMAT_2S08 | WAVE_FORMAT_4M08),
        input("Some", WAVE_FORMAT_1S16 | WAVE_FORMAT_2M08 | WAVE_FORMAT_4M16),
        input("Above", 0xF000)},
       {},
       {},
       {"None", "All", " 11.025kHz : 16bit mono 16bit stereo",
        " 22.050kHz : 16bit mono 16bit stereo", " 44.100kHz : 16bit mono 16bit stereo", "Eight",
        " 11.025kHz :", " 22.050kHz :", " 44.100kHz :", "Some", " 11.025kHz : 16bit stereo",
        " 22.050kHz :", " 44.100kHz : 16bit mono", "Above"},
       {}});
  // Each mixer block ends with an empty line. "Empty" still gets its header with "(0
  // 'destinations')".
  cases.push_back(
      {"mixers: tagged destinations with connections, another type, none at all",
       {},
       {},
       {{"Card", {recording, speakers, other}}, {"Empty", {}}},
       {},
       {},
       {"Card  (3 'destinations')",
        " Recording Control  *DST_WAVEIN*:  (2 'connections')  3 Controls",
        "  i/p Line  [2 channels]", "  i/p Mic  [1 channels]",
        " Volume Control  *DST_SPEAKERS*:  (0 'connections')  1 Controls",
        " Master  :  (0 'connections')  0 Controls", "", "Empty  (0 'destinations')", ""}});
  // Type 0 leaves every destination untagged. The same name appears as output, input, mixer,
  // destination and connection.
  cases.push_back(
      {"a long UTF-8 name, whole, everywhere",
       {output(kLongName.c_str(), kAccurate, 0)},
       {input(kLongName, 0)},
       {{kLongName, {{kLongName, 0, 2, 0, {{kLongName, 0, 2, 0, {}}}}}}},
       {kLongName, " - Claims sample-accurate position information", ""},
       {kLongName},
       {kLongName + "  (1 'destinations')", " " + kLongName + "  :  (1 'connections')  0 Controls",
        "  i/p " + kLongName + "  [2 channels]", ""}});
  // A newline shows as U+240A; an invalid byte as U+FFFD.
  cases.push_back(
      {"names with a newline and a stray byte stay on their line",
       {output("Out\r\n", kAccurate, 0)},
       {input("Line\nIn", 0)},
       {{"Mix\xFF", {{"Dest\n", 0, 2, 0, {{"Src\n2", 0, 2, 0, {}}}}}}},
       {"Out\xE2\x90\x8D\xE2\x90\x8A", " - Claims sample-accurate position information", ""},
       {"Line\xE2\x90\x8AIn"},
       {"Mix\xEF\xBF\xBD  (1 'destinations')",
        " Dest\xE2\x90\x8A  :  (1 'connections')  0 Controls",
        "  i/p Src\xE2\x90\x8A"
        "2  [2 channels]",
        ""}});

  // Each case builds its own simulated driver, so no device carries over from one case to the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Config config;
    config.outputs = c.outputDevices;
    config.inputs = c.inputDevices;
    config.mixers = c.mixerDevices;
    sim::SimulatedDriver driver(std::move(config));
    const Lines report = capabilitiesReport(driver);
    Lines expected = expectedReport(c.outputs, c.inputs, c.mixers);
    // With no device of any kind the simulated system has no sound server to ask (its default
    // input answers MMSYSERR_NODRIVER): the report says so under the introduction.
    if (c.outputDevices.empty() && c.inputDevices.empty() && c.mixerDevices.empty()) {
      // begin()+2 places the line after the two introduction paragraphs and before the empty line
      // that precedes the waveOut heading.
      expected.insert(expected.begin() + 2, std::string(kNoSoundServerLine));
    }
    // Comparing whole reports catches any missing, extra or reordered line, headings included.
    EXPECT_EQ(report, expected);
    // Checked apart from the expected text: no report line may hold a CR or LF, so no name can
    // split a line.
    for (const std::string& line : report) {
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace kestrel
