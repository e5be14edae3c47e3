// SPDX-License-Identifier: GPL-3.0-or-later
// The failure boxes' rules and wording.
#include "view/notices.h"

#include <string>

namespace kestrel {

namespace {

// This box is shared by a queue failure at Start and by a failed requeue. It belongs to the
// window, and its empty caption leaves the desktop's default title.
MessageBox readFailed() {
  return {"Failed to read block from device", "", BoxIcon::Exclamation, BoxOwner::Window};
}

}  // namespace

std::optional<MessageBox> startBox(const StartResult& started) {
  switch (started.outcome) {
    case StartOutcome::Started:
      return std::nullopt;
    case StartOutcome::OpenFailed:
      // The body is the error text the start attempt reported, and the caption names the failure.
      return MessageBox{started.errorText, "Failed to open waveform input device.",
                        BoxIcon::Exclamation, BoxOwner::Application};
    case StartOutcome::QueueFailed:
      return readFailed();
    case StartOutcome::StartFailed:
      return MessageBox{"Failed to start recording", "", BoxIcon::Exclamation, BoxOwner::Window};
  }
  // This is reached only for a value outside the four enumerators.
  return std::nullopt;
}

std::optional<MessageBox> requeueFailureBox(MMRESULT code) {
  if (code == MMSYSERR_NODEVICE || code == MMSYSERR_INVALHANDLE || code == MMSYSERR_NODRIVER) {
    return std::nullopt;
  }
  // Every other code, including one not named above, gets the read-failure box.
  return readFailed();
}

MessageBox deviceLostBox(bool serverReachable) {
  // serverReachable chooses only the wording; the caption, icon and owner are the same either way.
  return {serverReachable
              ? "The input device has gone away (unplugged or removed), so the capture has "
                "stopped. Reconnect it or choose another input, then press Start."
              : "The sound server has gone away (stopped or restarted), so the capture has "
                "stopped. When it is running again, press Start.",
          "Capture stopped", BoxIcon::Exclamation, BoxOwner::Window};
}

MessageBox unavailableInputBox(std::string_view name) {
  // The name is quoted as given. The caption matches the box for a failed open.
  return {"The input \"" + std::string(name) +
              "\" is not available any more (unplugged, switched off or removed). Choose "
              "another input from the list, then press Start.",
          "Failed to open waveform input device.", BoxIcon::Exclamation, BoxOwner::Application};
}

}  // namespace kestrel
