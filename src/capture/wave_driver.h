// SPDX-License-Identifier: GPL-3.0-or-later
// The seam to the sound system: wave input, wave output and mixer queries. One implementation
// talks to PulseAudio, one is simulated (tests and tools); the analyser sees only this.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "capture/wave_types.h"

namespace kestrel {

// One notification from a device: which message, for which device, about which header.
struct WaveMessage {
  MessageId message = 0;
  HWAVEIN device = kNoWaveIn;
  const WAVEHDR* header = nullptr;  // which header; it is given back through unprepare
};

// Receives the notifications of an open device. Threads: post() is called on the driver's own
// thread (or, in stepped simulation, on whichever thread delivers), with the driver's lock held;
// it must not block for long, must not allocate per call and must not call back into the driver.
class NotificationTarget {
 public:
  virtual ~NotificationTarget() = default;
  virtual void post(const WaveMessage& message) = 0;
};

// How long one user action (a click on the device list, Start, a command, the start-up) may wait
// for the sound server in all, however many calls it makes. The window freezes while it waits,
// and may freeze for 2 s at most per action: the rest is left for the action's own work (building
// the window, the report), which takes some tens of milliseconds.
inline constexpr std::chrono::milliseconds kActionBudget{1800};

// Threads. Two threads meet at a driver: the analyser's (the window's UI thread, a tool's main
// thread), which makes every call below, and the driver's own, which makes none of them: it only
// copies samples into queued buffers, marks each full one WHDR_DONE (release) and posts. Every
// call below is for the analyser's thread, one call at a time; the drivers lock inside, so a
// query from another thread (a test's) is safe too. While a header is queued only the driver
// writes it and its buffer; the analyser touches them again once unprepare has given them back.
class WaveDriver {
 public:
  virtual ~WaveDriver() = default;

  // --- actions; analyser's thread
  // One user action makes several calls: a click on the closed device list reads the list twice,
  // Start reads it and then opens. Every wait for the sound server between beginAction and
  // endAction comes out of one budget, so the action as a whole ends within it; once the budget
  // is spent, a call that would wait answers at once with the error of the wait that ran out.
  // Actions nest (only the outermost counts). A call made outside any action is an action of its
  // own, with kActionBudget. Drivers that never wait need not do anything.
  virtual void beginAction(std::chrono::milliseconds budget);
  virtual void endAction();

  // --- wave input
  // Analyser's thread. Reads the device list afresh.
  virtual std::uint32_t waveInGetNumDevs() = 0;
  // Analyser's thread. Answers from the list read by the last count.
  virtual MMRESULT waveInGetDevCaps(DeviceId id, WAVEINCAPS& caps) = 0;
  // Analyser's thread. Opens id (WAVE_MAPPER: the default input) for the format; notifications
  // go to target, on the driver's thread, until waveInClose returns.
  virtual MMRESULT waveInOpen(HWAVEIN* handle, DeviceId id, const WAVEFORMATEX& format,
                              NotificationTarget* target, std::uintptr_t instance,
                              std::uint32_t flags) = 0;
  // Analyser's thread, on a header it owns (not queued).
  virtual MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header) = 0;
  // Analyser's thread. Queues a prepared header: from here on the buffer is the driver's.
  // Buffers are filled strictly in the order they were queued.
  virtual MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header) = 0;
  // Analyser's thread.
  virtual MMRESULT waveInStart(HWAVEIN handle) = 0;
  // Analyser's thread. WAVERR_STILLPLAYING while the device still holds the header; otherwise
  // gives it back (its WHDR_DONE was stored with release, and is read here with acquire).
  virtual MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header) = 0;
  // Analyser's thread. Every header still queued comes back done and empty, and nothing is
  // posted for the handle once this returns.
  virtual MMRESULT waveInClose(HWAVEIN handle) = 0;
  // Any thread. A text for a result code that tells the user what happened and what to do.
  virtual std::string waveInGetErrorText(MMRESULT code);

  // --- wave output (read for the capabilities report); analyser's thread
  virtual std::uint32_t waveOutGetNumDevs() = 0;
  virtual MMRESULT waveOutGetDevCaps(DeviceId id, WAVEOUTCAPS& caps) = 0;
  // Left volume in the low word, right in the high word; 0xFFFF is full volume.
  virtual MMRESULT waveOutGetVolume(DeviceId id, std::uint32_t* volume) = 0;

  // --- mixers; analyser's thread
  virtual std::uint32_t mixerGetNumDevs() = 0;
  virtual MMRESULT mixerGetDevCaps(MixerId id, MIXERCAPS& caps) = 0;
  // flags: MIXER_GETLINEINFOF_DESTINATION (line.dwDestination) or _SOURCE (also line.dwSource).
  virtual MMRESULT mixerGetLineInfo(MixerId id, MIXERLINE& line, std::uint32_t flags) = 0;
  // The mixer serving wave-in device id (flags MIXER_OBJECTF_WAVEIN); MMSYSERR_NODRIVER: none.
  virtual MMRESULT mixerGetID(DeviceId id, MixerId* mixer, std::uint32_t flags) = 0;
};

// An action (see WaveDriver::beginAction) for the life of a scope.
class DriverAction {
 public:
  explicit DriverAction(WaveDriver& driver, std::chrono::milliseconds budget = kActionBudget)
      : driver_(driver) {
    driver_.beginAction(budget);
  }
  ~DriverAction() { driver_.endAction(); }
  DriverAction(const DriverAction&) = delete;
  DriverAction& operator=(const DriverAction&) = delete;

 private:
  WaveDriver& driver_;
};

// The analyser's own wording for the result codes, used unless a driver knows better.
std::string defaultWaveErrorText(MMRESULT code);

}  // namespace kestrel
