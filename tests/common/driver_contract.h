// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-driver contract as one typed test suite, run against every driver: the argument
// checks (one answer, in one order, for every driver) and the life of a capture through the raw
// calls. Each driver's test program instantiates it with a rig that owns the driver:
//
//   struct Rig {
//     WaveDriver& driver();
//     void advance();  // lets the device fill its next queued buffer (a no-op in real time)
//   };
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "common/wave_rig.h"

namespace kestrel::testing {

template <typename Rig>
class DriverContract : public ::testing::Test {
 protected:
  WaveDriver& driver() { return rig_.driver(); }

  // The next notification of a capture: the device fills a buffer first if none is waiting.
  bool next(WaveRig& capture, WaveMessage& message) {
    if (capture.queue.tryTake(message)) return true;
    rig_.advance();
    return capture.next(message);
  }

  static constexpr HWAVEIN kNeverOpened = 0xDEAD;

  Rig rig_;
};

TYPED_TEST_SUITE_P(DriverContract);

// Every query with a bad argument, and with two bad arguments at once, which shows the order:
// pointers, then flags, then the format, then ids.
TYPED_TEST_P(DriverContract, QueriesCheckTheirArgumentsInOneOrder) {
  WaveDriver& driver = this->driver();
  const auto inputs = static_cast<DeviceId>(driver.waveInGetNumDevs());
  const auto outputs = static_cast<DeviceId>(driver.waveOutGetNumDevs());
  const MixerId mixers = driver.mixerGetNumDevs();
  ASSERT_GT(inputs, 0);
  ASSERT_GT(outputs, 0);
  WAVEFORMATEX mono = pcmStereo16(48000);
  mono.nChannels = 1;
  mono.nBlockAlign = 2;
  mono.nAvgBytesPerSec = 96000;
  const WAVEFORMATEX good = pcmStereo16(48000);
  constexpr std::uint32_t kBadFlag = 0x4;

  NotificationQueue queue;
  struct OpenCase {
    const char* what;
    bool nullHandle;
    DeviceId id;
    const WAVEFORMATEX* format;
    std::uint32_t flags;
    MMRESULT expected;
  };
  const OpenCase opens[] = {
      {"no handle", true, 0, &good, CALLBACK_WINDOW, MMSYSERR_INVALPARAM},
      {"no handle, bad flags, bad format, bad id", true, inputs, &mono, kBadFlag,
       MMSYSERR_INVALPARAM},
      {"bad flags", false, 0, &good, kBadFlag, MMSYSERR_INVALFLAG},
      {"bad flags, bad format, bad id", false, inputs, &mono, kBadFlag, MMSYSERR_INVALFLAG},
      {"mono", false, 0, &mono, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"mono, bad id", false, inputs, &mono, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"id past the end", false, inputs, &good, CALLBACK_WINDOW, MMSYSERR_BADDEVICEID},
      {"negative id", false, -2, &good, CALLBACK_WINDOW, MMSYSERR_BADDEVICEID},
  };
  for (const OpenCase& c : opens) {
    HWAVEIN handle = 123;
    EXPECT_EQ(
        driver.waveInOpen(c.nullHandle ? nullptr : &handle, c.id, *c.format, &queue, 0, c.flags),
        c.expected)
        << c.what;
    if (!c.nullHandle) {
      EXPECT_EQ(handle, kNoWaveIn) << c.what;
    }
  }

  WAVEINCAPS in;
  EXPECT_EQ(driver.waveInGetDevCaps(inputs, in), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(driver.waveInGetDevCaps(-2, in), MMSYSERR_BADDEVICEID);
  WAVEOUTCAPS out;
  EXPECT_EQ(driver.waveOutGetDevCaps(outputs, out), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(driver.waveOutGetDevCaps(-1, out), MMSYSERR_BADDEVICEID);
  std::uint32_t volume = 0;
  EXPECT_EQ(driver.waveOutGetVolume(0, nullptr), MMSYSERR_INVALPARAM);
  EXPECT_EQ(driver.waveOutGetVolume(outputs, nullptr), MMSYSERR_INVALPARAM);
  EXPECT_EQ(driver.waveOutGetVolume(outputs, &volume), MMSYSERR_BADDEVICEID);

  MIXERCAPS mixerCaps;
  EXPECT_EQ(driver.mixerGetDevCaps(mixers, mixerCaps), MMSYSERR_BADDEVICEID);
  MIXERLINE line;
  EXPECT_EQ(driver.mixerGetLineInfo(mixers, line, 7), MMSYSERR_INVALFLAG);
  EXPECT_EQ(driver.mixerGetLineInfo(mixers, line, MIXER_GETLINEINFOF_DESTINATION),
            MMSYSERR_BADDEVICEID);
  EXPECT_EQ(driver.mixerGetLineInfo(mixers, line, MIXER_GETLINEINFOF_SOURCE), MMSYSERR_BADDEVICEID);
  MixerId mixer = 0;
  EXPECT_EQ(driver.mixerGetID(inputs, nullptr, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(driver.mixerGetID(inputs, &mixer, 0), MMSYSERR_INVALFLAG);
  EXPECT_EQ(driver.mixerGetID(inputs, &mixer, MIXER_OBJECTF_WAVEIN), MMSYSERR_BADDEVICEID);
}

// Calls on a handle that is not open, and headers that are missing or have no buffer: the header
// is checked before the handle.
TYPED_TEST_P(DriverContract, HandleCallsCheckTheHeaderThenTheHandle) {
  WaveDriver& driver = this->driver();
  std::array<std::int16_t, 64> samples{};
  WAVEHDR header;
  header.lpData = reinterpret_cast<char*>(samples.data());
  header.dwBufferLength = sizeof(samples);
  WAVEHDR noBuffer;
  noBuffer.dwBufferLength = 16;
  for (const HWAVEIN handle : {kNoWaveIn, this->kNeverOpened}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(driver.waveInPrepareHeader(handle, nullptr), MMSYSERR_INVALPARAM);
    EXPECT_EQ(driver.waveInPrepareHeader(handle, &header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(driver.waveInAddBuffer(handle, nullptr), MMSYSERR_INVALPARAM);
    EXPECT_EQ(driver.waveInAddBuffer(handle, &noBuffer), MMSYSERR_INVALPARAM);
    EXPECT_EQ(driver.waveInAddBuffer(handle, &header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(driver.waveInUnprepareHeader(handle, nullptr), MMSYSERR_INVALPARAM);
    EXPECT_EQ(driver.waveInUnprepareHeader(handle, &header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(driver.waveInStart(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(driver.waveInClose(handle), MMSYSERR_INVALHANDLE);
  }
  EXPECT_EQ(flagsOf(header), 0u);  // nothing was done to it
}

// On an open device: a header must be prepared before it is queued, is queued once, and belongs
// to the device while it is queued; closing gives every queued header back, done and empty.
TYPED_TEST_P(DriverContract, QueuedHeadersBelongToTheDeviceUntilGivenBack) {
  WaveDriver& driver = this->driver();
  WaveRig capture(driver);
  ASSERT_EQ(capture.open(0), MMSYSERR_NOERROR);
  WAVEHDR& header = capture.headers[0];
  header.lpData = reinterpret_cast<char*>(capture.buffers[0].data());
  header.dwBufferLength = 256 * kBytesPerFrame;
  EXPECT_EQ(driver.waveInAddBuffer(capture.handle, &header), WAVERR_UNPREPARED);
  EXPECT_EQ(flagsOf(header), 0u);
  ASSERT_EQ(driver.waveInPrepareHeader(capture.handle, &header), MMSYSERR_NOERROR);
  EXPECT_EQ(flagsOf(header), WHDR_PREPARED);
  ASSERT_EQ(driver.waveInAddBuffer(capture.handle, &header), MMSYSERR_NOERROR);
  EXPECT_EQ(flagsOf(header), WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_EQ(driver.waveInAddBuffer(capture.handle, &header), WAVERR_STILLPLAYING);
  // Not started: nothing fills it, so the device keeps it.
  EXPECT_EQ(driver.waveInUnprepareHeader(capture.handle, &header), WAVERR_STILLPLAYING);
  EXPECT_EQ(flagsOf(header) & WHDR_INQUEUE, WHDR_INQUEUE);

  ASSERT_EQ(driver.waveInClose(capture.handle), MMSYSERR_NOERROR);
  EXPECT_EQ(flagsOf(header) & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(header.dwBytesRecorded, 0u);
  WaveMessage message;
  EXPECT_FALSE(capture.queue.tryTake(message)) << "a notification after close";
  EXPECT_EQ(driver.waveInStart(capture.handle), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(driver.waveInClose(capture.handle), MMSYSERR_INVALHANDLE);
  capture.handle = kNoWaveIn;
}

// Open, prepare, queue four buffers, start: they come back full in the order they were queued,
// each announced once; given back by unprepare, one queued again comes back after the others.
TYPED_TEST_P(DriverContract, BuffersComeBackFullInTheOrderTheyWereQueued) {
  WaveDriver& driver = this->driver();
  WaveRig capture(driver);
  ASSERT_NO_FATAL_FAILURE(capture.start(0, 1024));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    WaveMessage message;
    ASSERT_TRUE(this->next(capture, message));
    ASSERT_EQ(message.message, MM_WIM_DATA);
    EXPECT_EQ(message.device, capture.handle);
    ASSERT_EQ(capture.indexOf(message.header), i);
    const WAVEHDR& header = capture.headers[static_cast<std::size_t>(i)];
    EXPECT_EQ(flagsOf(capture.headers[static_cast<std::size_t>(i)]) & (WHDR_DONE | WHDR_INQUEUE),
              WHDR_DONE);
    EXPECT_EQ(header.dwBytesRecorded, 1024 * kBytesPerFrame);
    ASSERT_EQ(capture.unprepare(i), MMSYSERR_NOERROR);
    EXPECT_EQ(flagsOf(capture.headers[static_cast<std::size_t>(i)]) & WHDR_PREPARED, 0u);
    if (i == 0) {
      ASSERT_EQ(capture.queueBuffer(0), MMSYSERR_NOERROR);  // queued again behind 1, 2 and 3
    }
  }
  WaveMessage message;
  ASSERT_TRUE(this->next(capture, message));
  EXPECT_EQ(message.message, MM_WIM_DATA);
  EXPECT_EQ(capture.indexOf(message.header), 0);
  EXPECT_EQ(capture.unprepare(0), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.waveInClose(capture.handle), MMSYSERR_NOERROR);
  capture.handle = kNoWaveIn;
}

REGISTER_TYPED_TEST_SUITE_P(DriverContract, QueriesCheckTheirArgumentsInOneOrder,
                            HandleCallsCheckTheHeaderThenTheHandle,
                            QueuedHeadersBelongToTheDeviceUntilGivenBack,
                            BuffersComeBackFullInTheOrderTheyWereQueued);

}  // namespace kestrel::testing
