// SPDX-License-Identifier: GPL-3.0-or-later
// Which box a capture failure shows, if any: Start's outcomes, a buffer that could not be queued
// again, a device that went away, an input that is no longer there.
#pragma once

#include <optional>
#include <string_view>

#include "capture/capture_ring.h"
#include "capture/wave_types.h"
#include "view/message.h"

namespace kestrel {

// What Start shows: nothing when the capture started.
std::optional<MessageBox> startBox(const StartResult& started);

// What a failed requeue shows. A device that has gone away fails every requeue; its loss is
// reported once, by deviceLostBox, so those codes show nothing here.
std::optional<MessageBox> requeueFailureBox(MMRESULT code);

// The capture ended because its device stopped for good. serverReachable: whether the sound
// server still answers (only the device went) or not (the whole server went).
MessageBox deviceLostBox(bool serverReachable);

// Start with the chosen input gone: it is named, and the user asked for another (the default
// input is never taken in its place).
MessageBox unavailableInputBox(std::string_view name);

}  // namespace kestrel
