// The input device list's rules: item i names device id i, and the selection is held by
// position, so the list can be rebuilt whenever it may be looked at or used.
#pragma once

#include <cstdint>
#include <string>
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
// The same for a list just read and found empty: only the probe, without reading the list again.
bool soundSystemReachableWithoutInputs(WaveDriver& driver);

// The selection to restore after a rebuild to n items: the remembered index (-1 for none)
// becomes the last item when n - 1 is smaller, compared as unsigned 32-bit numbers. So an index
// past the new end and a remembered -1 both become the last item whenever there is one, and with
// no items the remembered index is left as it was (selecting it in an empty list selects
// nothing).
std::int32_t keptSelection(std::int32_t remembered, std::uint32_t n);

}  // namespace kestrel
