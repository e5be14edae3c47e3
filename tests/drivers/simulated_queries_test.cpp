// SPDX-License-Identifier: GPL-3.0-or-later
// Opening by id and format, and the capability, volume and mixer queries of the simulated
// driver.
#include <gtest/gtest.h>

#include "wave_rig.h"

namespace kestrel::test {
namespace {

using sim::Config;
using sim::SimulatedDriver;

// Id 0 plays the counter and id 1 plays square(1000). Tests shrink the list with resize to get
// fewer devices.
Config twoInputs() {
  Config config;
  config.inputs.push_back(device("Line In", sim::counter()));
  config.inputs.push_back(device("Microphone", sim::square(1000)));
  return config;
}

TEST(SimulatedDriverOpen, IdsAndTheDefaultDevice) {
  struct Case {
    int devices;
    DeviceId id;
    MMRESULT expected;
  };
  // With no inputs, WAVE_MAPPER gives MMSYSERR_NODRIVER but id 0 gives MMSYSERR_BADDEVICEID. With
  // two inputs, ids 2 and -2 are out of range, while 1 and WAVE_MAPPER open.
  const Case cases[] = {
      {0, WAVE_MAPPER, MMSYSERR_NODRIVER},  // no input at all
      {0, 0, MMSYSERR_BADDEVICEID},        {2, 2, MMSYSERR_BADDEVICEID},
      {2, -2, MMSYSERR_BADDEVICEID},       {2, 1, MMSYSERR_NOERROR},
      {2, WAVE_MAPPER, MMSYSERR_NOERROR},
  };
  for (const Case& c : cases) {
    Config config = twoInputs();
    // resize keeps the first c.devices inputs, so 0 leaves the list empty.
    config.inputs.resize(static_cast<std::size_t>(c.devices));
    SimulatedDriver driver(std::move(config));
    WaveRig rig(driver);
    EXPECT_EQ(rig.open(c.id), c.expected) << c.devices << " devices, id " << c.id;
  }
}

TEST(SimulatedDriverOpen, TheDefaultDeviceIsTheFirstAndEachDeviceOpensOnce) {
  SimulatedDriver driver(twoInputs());
  WaveRig byDefault(driver);
  // WAVE_MAPPER opens device 0 and holds it. So a second open of 0, by id or through the mapper,
  // gives MMSYSERR_ALLOCATED, while device 1 opens on its own handle.
  ASSERT_EQ(byDefault.open(WAVE_MAPPER), MMSYSERR_NOERROR);
  WaveRig first(driver);
  EXPECT_EQ(first.open(0), MMSYSERR_ALLOCATED);
  EXPECT_EQ(first.open(WAVE_MAPPER), MMSYSERR_ALLOCATED);
  WaveRig second(driver);
  EXPECT_EQ(second.open(1), MMSYSERR_NOERROR);
  EXPECT_NE(second.handle, byDefault.handle);
  EXPECT_EQ(driver.stats().openHandles, 2);

  // The default device is the counter: its first frame is 0 / ~0.
  ASSERT_EQ(byDefault.queueBuffer(0, 4), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.waveInStart(byDefault.handle), MMSYSERR_NOERROR);
  // No deliverBuffer call is made here. Unprepare in stepped pacing delivers the queued buffer
  // itself, and the counter starting at 0 shows device 0 was opened.
  ASSERT_EQ(byDefault.unprepare(0), MMSYSERR_NOERROR);
  std::uint64_t next = 0;
  expectCounterFrames(byDefault.samples(0), 4, next);
}

TEST(SimulatedDriverOpen, AcceptsOnlySixteenBitStereoPcm) {
  struct Case {
    const char* what;
    void (*change)(WAVEFORMATEX&);
  };
  // Each case breaks one rule of a valid 44100 Hz stereo 16-bit format and keeps the rest
  // consistent. For example, "mono" also sets nBlockAlign to 2 and halves 176400 bytes per second
  // to 88200, so only the channel count is wrong.
  const Case refused[] = {
      {"not PCM", [](WAVEFORMATEX& f) { f.wFormatTag = 3; }},
      {"mono",
       [](WAVEFORMATEX& f) {
         f.nChannels = 1;
         f.nBlockAlign = 2;
         f.nAvgBytesPerSec /= 2;
       }},
      {"8 bits",
       [](WAVEFORMATEX& f) {
         f.wBitsPerSample = 8;
         f.nBlockAlign = 2;
         f.nAvgBytesPerSec /= 2;
       }},
      {"block align", [](WAVEFORMATEX& f) { f.nBlockAlign = 2; }},
      {"bytes per second", [](WAVEFORMATEX& f) { f.nAvgBytesPerSec += 4; }},
      {"extra format bytes", [](WAVEFORMATEX& f) { f.cbSize = 22; }},
      {"rate 0",
       [](WAVEFORMATEX& f) {
         f.nSamplesPerSec = 0;
         f.nAvgBytesPerSec = 0;
       }},
  };
  SimulatedDriver driver(twoInputs());
  NotificationQueue queue;
  for (const Case& c : refused) {
    WAVEFORMATEX format = pcmStereo16(44100);
    c.change(format);
    // The handle starts at 77 so the check can see that a refused open writes kNoWaveIn.
    HWAVEIN handle = 77;
    EXPECT_EQ(driver.waveInOpen(&handle, 0, format, &queue, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT)
        << c.what;
    EXPECT_EQ(handle, kNoWaveIn) << c.what;
  }
  // The device's format bits do not gate the rate.
  HWAVEIN handle = kNoWaveIn;
  // 12345 Hz is accepted even though the device reports format bits. The opens count of 1 shows
  // the refused opens were not counted.
  EXPECT_EQ(driver.waveInOpen(&handle, 0, pcmStereo16(12345), &queue, 0, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  EXPECT_EQ(driver.stats().opens, 1);
}

// Device 0 gets format bits and mixer 1. The speakers have a volume and the HDMI output has only
// sample-accurate support. Mixer 0 has no destinations, while mixer 1 has a capture destination
// with two sources and a playback destination with none.
Config reportConfig() {
  Config config = twoInputs();
  config.inputs[0].formats = WAVE_FORMAT_4S16 | WAVE_FORMAT_1M08;
  config.inputs[0].mixer = 1;
  sim::OutputDevice speakers;
  speakers.name = "Speakers (a rather long product name that is not cut short)";
  speakers.volume = 0x8000FFFF;
  sim::OutputDevice hdmi;
  hdmi.name = "HDMI";
  hdmi.support = WAVECAPS_SAMPLEACCURATE;
  config.outputs = {speakers, hdmi};

  // Going by the line checks below, the fields run name, component type, channels, controls, then
  // connections. So Recording Control has 2 channels and 3 controls, and its connection count
  // comes from its two sources.
  sim::MixerLineSpec capture{"Recording Control", MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, 3, {}};
  capture.connections.push_back({"Line", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, 1, {}});
  capture.connections.push_back({"Mic", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 1, 2, {}});
  sim::MixerLineSpec playback{"Volume Control", MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, 1, {}};
  config.mixers = {sim::Mixer{"Onboard", {}}, sim::Mixer{"Card", {capture, playback}}};
  return config;
}

TEST(SimulatedDriverQueries, WaveInAndWaveOutCapabilitiesAndVolume) {
  SimulatedDriver driver(reportConfig());
  WAVEINCAPS in;
  ASSERT_EQ(driver.waveInGetDevCaps(0, in), MMSYSERR_NOERROR);
  EXPECT_EQ(in.szPname, "Line In");
  EXPECT_EQ(in.dwFormats, WAVE_FORMAT_4S16 | WAVE_FORMAT_1M08);
  EXPECT_EQ(driver.waveInGetDevCaps(2, in), MMSYSERR_BADDEVICEID);

  ASSERT_EQ(driver.waveOutGetNumDevs(), 2u);
  WAVEOUTCAPS out;
  ASSERT_EQ(driver.waveOutGetDevCaps(0, out), MMSYSERR_NOERROR);
  EXPECT_EQ(out.szPname, "Speakers (a rather long product name that is not cut short)");
  // The speakers were given a volume and report the volume and left-right volume bits next to
  // WAVECAPS_SAMPLEACCURATE. HDMI reports only the support it was given.
  EXPECT_EQ(out.dwSupport, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE);
  ASSERT_EQ(driver.waveOutGetDevCaps(1, out), MMSYSERR_NOERROR);
  EXPECT_EQ(out.szPname, "HDMI");
  EXPECT_EQ(out.dwSupport, WAVECAPS_SAMPLEACCURATE);
  EXPECT_EQ(driver.waveOutGetDevCaps(2, out), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(driver.waveOutGetDevCaps(-1, out), MMSYSERR_BADDEVICEID);

  std::uint32_t volume = 0;
  EXPECT_EQ(driver.waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x8000FFFFu);
  // HDMI has no volume, so the query reports MMSYSERR_NOTSUPPORTED rather than a value.
  EXPECT_EQ(driver.waveOutGetVolume(1, &volume), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(driver.waveOutGetVolume(5, &volume), MMSYSERR_BADDEVICEID);
}

TEST(SimulatedDriverQueries, MixerDestinationsAndTheirConnections) {
  SimulatedDriver driver(reportConfig());
  ASSERT_EQ(driver.mixerGetNumDevs(), 2u);
  MIXERCAPS caps;
  ASSERT_EQ(driver.mixerGetDevCaps(1, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.szPname, "Card");
  EXPECT_EQ(caps.cDestinations, 2u);
  ASSERT_EQ(driver.mixerGetDevCaps(0, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.cDestinations, 0u);
  EXPECT_EQ(driver.mixerGetDevCaps(2, caps), MMSYSERR_BADDEVICEID);

  struct Case {
    std::uint32_t destination, source, flags;
    const char* name;
    std::uint32_t type, channels, connections, controls;
  };
  // A destination query ignores dwSource, as the 7 in the second row shows. A source query picks a
  // source within the destination's connections, and source lines report 0 connections.
  const Case lines[] = {
      {0, 0, MIXER_GETLINEINFOF_DESTINATION, "Recording Control",
       MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, 2, 3},
      {1, 7, MIXER_GETLINEINFOF_DESTINATION, "Volume Control", MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
       2, 0, 1},
      {0, 0, MIXER_GETLINEINFOF_SOURCE, "Line", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, 0, 1},
      {0, 1, MIXER_GETLINEINFOF_SOURCE, "Mic", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 1, 0, 2},
  };
  for (const Case& c : lines) {
    MIXERLINE line;
    line.dwDestination = c.destination;
    line.dwSource = c.source;
    ASSERT_EQ(driver.mixerGetLineInfo(1, line, c.flags), MMSYSERR_NOERROR) << c.name;
    EXPECT_EQ(line.szName, c.name);
    EXPECT_EQ(line.dwComponentType, c.type) << c.name;
    EXPECT_EQ(line.cChannels, c.channels) << c.name;
    EXPECT_EQ(line.cConnections, c.connections) << c.name;
    EXPECT_EQ(line.cControls, c.controls) << c.name;
  }

  // Volume Control has no sources, so any source query on destination 1 gives MMSYSERR_INVALPARAM,
  // the same as an index past the end.
  const Case bad[] = {
      {2, 0, MIXER_GETLINEINFOF_DESTINATION, "destination past the end", 0, 0, 0, 0},
      {0, 2, MIXER_GETLINEINFOF_SOURCE, "source past the end", 0, 0, 0, 0},
      {1, 0, MIXER_GETLINEINFOF_SOURCE, "destination without sources", 0, 0, 0, 0},
  };
  for (const Case& c : bad) {
    MIXERLINE line;
    line.dwDestination = c.destination;
    line.dwSource = c.source;
    EXPECT_EQ(driver.mixerGetLineInfo(1, line, c.flags), MMSYSERR_INVALPARAM) << c.name;
  }
  MIXERLINE line;
  // Mixer 0 exists but has no destinations, which gives MMSYSERR_INVALPARAM. Mixer 2 does not
  // exist, which gives MMSYSERR_BADDEVICEID.
  EXPECT_EQ(driver.mixerGetLineInfo(0, line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_INVALPARAM);
  EXPECT_EQ(driver.mixerGetLineInfo(2, line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_BADDEVICEID);
}

TEST(SimulatedDriverQueries, MixerOfAnInputDevice) {
  SimulatedDriver driver(reportConfig());
  MixerId mixer = 0;
  // Device 0 was configured with mixer 1, and WAVE_MAPPER resolves to device 0, so both report 1.
  EXPECT_EQ(driver.mixerGetID(0, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_NOERROR);
  EXPECT_EQ(mixer, 1u);
  mixer = 0;
  EXPECT_EQ(driver.mixerGetID(WAVE_MAPPER, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_NOERROR);
  EXPECT_EQ(mixer, 1u);

  mixer = 42;
  // Device 1 has no mixer, so the query gives MMSYSERR_NODRIVER. On every failure the out value
  // keeps the 42 put there beforehand.
  EXPECT_EQ(driver.mixerGetID(1, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_NODRIVER);
  EXPECT_EQ(mixer, 42u);  // left as it was
  EXPECT_EQ(driver.mixerGetID(2, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(mixer, 42u);

  SimulatedDriver empty(Config{});
  // With no inputs at all, the mapper has no device to resolve, so the query gives
  // MMSYSERR_NODRIVER.
  EXPECT_EQ(empty.mixerGetID(WAVE_MAPPER, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_NODRIVER);
  EXPECT_EQ(mixer, 42u);

  // An injected answer leaves the id alone, until the faults are cleared.
  driver.failMixerGetID(MMSYSERR_BADDEVICEID);
  // The injected error replaces the real answer for device 0 and leaves the out value at 42. After
  // clearFaults, the real id 1 comes back.
  EXPECT_EQ(driver.mixerGetID(0, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(mixer, 42u);
  driver.clearFaults();
  EXPECT_EQ(driver.mixerGetID(0, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_NOERROR);
  EXPECT_EQ(mixer, 1u);
}

}  // namespace
}  // namespace kestrel::test
