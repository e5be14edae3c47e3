// SPDX-License-Identifier: GPL-3.0-or-later
// libpulse error numbers mapped to our result codes, and the driver's texts for them.
#include "capture/drivers/pulse/pulse_errors.h"

#include <pulse/def.h>

#include "capture/wave_driver.h"

namespace kestrel::pulse {

// Each libpulse error number becomes one of the driver's codes, grouped by what the user can do
// about it: PA_ERR_CONNECTIONTERMINATED and PA_ERR_BADSTATE both become kNoServer, for example.
// Any number not listed here, 0 included, becomes kServerRefused.
MMRESULT resultOfPulseError(int error) {
  switch (error) {
    case PA_ERR_NOENTITY:
    case PA_ERR_KILLED:
      return kInputGone;
    case PA_ERR_INVALID:
    case PA_ERR_NOTSUPPORTED:
      return kFormatRefused;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_BADSTATE:
      return kNoServer;
    case PA_ERR_TIMEOUT:
      return kServerTimedOut;
    // MMSYSERR_ALLOCATED has no text of the driver's own, so errorText gives it the shared default
    // text.
    case PA_ERR_BUSY:
      return MMSYSERR_ALLOCATED;
    default:
      return kServerRefused;
  }
}

// Because the driver's codes are standard codes under other names, any MMSYSERR_NODRIVER, even one
// not from libpulse, gets the server text. Codes outside the six fall through to
// defaultWaveErrorText.
std::string errorText(MMRESULT code) {
  switch (code) {
    case kNoServer:
      return "No sound server is reachable: start PulseAudio or PipeWire, or check PULSE_SERVER.";
    case kNoSuchInput:
      return "The sound server has no input device with this number: open the device list again "
             "and pick one.";
    case kInputGone:
      return "The input device has gone from the sound server (unplugged or switched off): "
             "reconnect it, or open the device list again and pick another.";
    case kFormatRefused:
      return "The sound server does not accept 16-bit stereo at this sample rate: choose another "
             "sample rate.";
    case kServerTimedOut:
      return "The sound server did not answer in time: it may be busy or stuck; restart PulseAudio "
             "or PipeWire and try again.";
    case kServerRefused:
      return "The sound server refused to record from this input device: look at its log, or pick "
             "another device.";
    default:
      return defaultWaveErrorText(code);
  }
}

}  // namespace kestrel::pulse
