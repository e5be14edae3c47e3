// SPDX-License-Identifier: GPL-3.0-or-later
// The input device list's rules: item i names device id i, and the selection follows the chosen
// input itself (the server's name for it) however often the list is rebuilt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/wave_driver.h"

namespace kestrel {

// One name per input device, in id order, safe to show on one line (printableName). A device
// whose query fails still gets its item (an empty name), so that item position and device id
// stay equal.
std::vector<std::string> inputDeviceNames(WaveDriver& driver);

// Whether the sound system answers at all, read afresh: it lists an input, or at least does not
// say that there is nothing to ask (MMSYSERR_NODRIVER) or that it did not answer in time
// (MMSYSERR_NOTENABLED, a server that accepts connections and stays silent). After a capture ended
// by a lost device, this tells whether only the device went away or the whole sound server did.
bool soundSystemReachable(WaveDriver& driver);

// The list as it is to be shown after a rebuild.
struct DeviceListItems {
  std::vector<std::string> items;  // the live inputs in id order, then perhaps the chosen one gone
  std::int32_t selected = -1;      // the item to select; -1: none
  bool serverReachable = true;     // false: no sound server answered, and the list is empty
};

// What Start opens.
struct StartInput {
  // False: the chosen input has gone. Start must not open anything (least of all the default
  // input, WAVE_MAPPER, which would record from a device the user did not choose) and tells the
  // user, naming the input.
  bool available = true;
  DeviceId id = WAVE_MAPPER;  // available: the device id, or WAVE_MAPPER with nothing selected
  std::string name;           // the chosen input's name as the list shows it (without the mark)
};

// The device list's selection, held by the chosen input's identity (WAVEINCAPS::szId).
//
// The live inputs are always items 0 .. n-1 in device-id order, so the position of a live item is
// its device id. The chosen input is found again by its identity at every rebuild, wherever it
// has moved. When it has gone, it stays in the list as one more item after the live ones, its
// name followed by " (unavailable)", and stays selected: Start refuses it and Mixer treats it as
// no selection, until the user picks another input or it comes back (then it is a live item
// again, selected). With no choice yet, the first live item is chosen (the start-up selection).
// With no sound server the list is empty with no selection (the choice is remembered for when
// the server returns). Analyser's thread.
class DeviceSelection {
 public:
  // Reads the inputs afresh (in an action of its own, nested in the caller's if one is open)
  // and returns what the list is to show.
  DeviceListItems refresh(WaveDriver& driver);

  // The user picked item index of the last refresh. Picking the unavailable item keeps that
  // choice; an index outside the list changes nothing.
  void choose(std::int32_t index);

  // What Start is to open, as of the last refresh (Start refreshes first).
  StartInput startInput() const;

  // The wave-in device whose mixer Mixer opens: the chosen live input, else -1 (no selection,
  // the unavailable item included).
  DeviceId mixerDevice() const;

  // The last refresh's answer with the user's pick since, and the chosen input's identity (empty:
  // none chosen).
  const DeviceListItems& shown() const { return shown_; }
  const std::string& chosenId() const { return chosenId_; }

 private:
  std::optional<std::size_t> liveIndexOf(const std::string& id) const;

  std::vector<std::string> liveIds_;  // identities of the live items of the last refresh
  DeviceListItems shown_;             // the last refresh, with the user's pick since
  // The chosen input: its identity (empty if it could not tell it when it was chosen) and its
  // name as last shown, for the unavailable item and Start's box. No name: nothing chosen yet.
  std::string chosenId_;
  std::optional<std::string> chosenName_;
  // The input the unavailable item stands for, while the list shows one: identity and name.
  std::pair<std::string, std::string> gone_;
};

}  // namespace kestrel
