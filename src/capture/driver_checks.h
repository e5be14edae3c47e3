// SPDX-License-Identifier: GPL-3.0-or-later
// The argument checks every wave driver makes, in one place, so that every driver gives a call
// with bad arguments the same answer.
//
// The order, for every call: first what can be checked without the driver's tables, pointers
// (MMSYSERR_INVALPARAM) before flags (MMSYSERR_INVALFLAG) before values such as the format
// (WAVERR_BADFORMAT); then ids and handles, which are looked up (MMSYSERR_BADDEVICEID,
// MMSYSERR_INVALHANDLE); then what the looked-up object says (the line asked of a mixer, a device
// that has gone, a header's state). A call with several faults is answered with the first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/wave_types.h"

namespace kestrel::checks {

// waveInOpen, before the id: where to put the handle, the notification flags (a window-style
// target or none), the format (pcmStereo16 at any rate).
constexpr MMRESULT open(const HWAVEIN* handle, const WAVEFORMATEX& format, std::uint32_t flags) {
  if (handle == nullptr) return MMSYSERR_INVALPARAM;
  if ((flags & ~CALLBACK_WINDOW) != 0) return MMSYSERR_INVALFLAG;
  if (!isPcmStereo16(format)) return WAVERR_BADFORMAT;
  return MMSYSERR_NOERROR;
}

// waveInPrepareHeader and waveInUnprepareHeader, before the handle.
constexpr MMRESULT header(const WAVEHDR* header) {
  return header == nullptr ? MMSYSERR_INVALPARAM : MMSYSERR_NOERROR;
}

// waveInAddBuffer, before the handle: a header with a buffer if it has a length.
constexpr MMRESULT queuedHeader(const WAVEHDR* header) {
  return header != nullptr && (header->lpData != nullptr || header->dwBufferLength == 0)
             ? MMSYSERR_NOERROR
             : MMSYSERR_INVALPARAM;
}

// An id of a list of count devices (waveIn, waveOut); WAVE_MAPPER is each driver's own to
// resolve before this.
constexpr MMRESULT deviceId(DeviceId id, std::size_t count) {
  return id >= 0 && static_cast<std::size_t>(id) < count ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

constexpr MMRESULT mixerId(MixerId id, std::size_t count) {
  return id < count ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

// waveOutGetVolume, before the id.
constexpr MMRESULT volume(const std::uint32_t* volume) {
  return volume == nullptr ? MMSYSERR_INVALPARAM : MMSYSERR_NOERROR;
}

// mixerGetLineInfo, before the id.
constexpr MMRESULT lineInfoFlags(std::uint32_t flags) {
  return flags == MIXER_GETLINEINFOF_DESTINATION || flags == MIXER_GETLINEINFOF_SOURCE
             ? MMSYSERR_NOERROR
             : MMSYSERR_INVALFLAG;
}

// mixerGetLineInfo, after the id: the destination must be one of the mixer's ...
constexpr MMRESULT destination(const MIXERLINE& line, std::size_t destinations) {
  return line.dwDestination < destinations ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// ... and for a source query the connection one of that destination's.
constexpr MMRESULT source(const MIXERLINE& line, std::uint32_t flags, std::size_t connections) {
  return flags != MIXER_GETLINEINFOF_SOURCE || line.dwSource < connections ? MMSYSERR_NOERROR
                                                                           : MMSYSERR_INVALPARAM;
}

// mixerGetID, before the id. Pointers come before flags everywhere, here too.
constexpr MMRESULT mixerOfInput(const MixerId* mixer, std::uint32_t flags) {
  if (mixer == nullptr) return MMSYSERR_INVALPARAM;
  if (flags != MIXER_OBJECTF_WAVEIN) return MMSYSERR_INVALFLAG;
  return MMSYSERR_NOERROR;
}

}  // namespace kestrel::checks
