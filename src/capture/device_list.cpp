// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the input device list and keeping its selection on the chosen input.
#include "capture/device_list.h"

#include <algorithm>

#include "capture/device_name.h"

namespace kestrel {

namespace {

// Every input's record, in id order; a failed query leaves an empty one (neither a name nor an
// identity), so that position and device id stay equal.
std::vector<WAVEINCAPS> readInputs(WaveDriver& driver) {
  const std::uint32_t n = driver.waveInGetNumDevs();
  std::vector<WAVEINCAPS> inputs(n);
  for (std::uint32_t id = 0; id < n; ++id) {
    if (driver.waveInGetDevCaps(static_cast<DeviceId>(id), inputs[id]) != MMSYSERR_NOERROR) {
      inputs[id] = WAVEINCAPS{};
    }
  }
  return inputs;
}

// With no input listed: whether the server still answers, from its default input's query.
bool reachableWithoutInputs(WaveDriver& driver) {
  WAVEINCAPS caps;
  return !isServerGone(driver.waveInGetDevCaps(WAVE_MAPPER, caps));
}

}  // namespace

std::vector<std::string> inputDeviceNames(WaveDriver& driver) {
  std::vector<std::string> names;
  for (const WAVEINCAPS& caps : readInputs(driver)) names.push_back(printableName(caps.szPname));
  return names;
}

bool soundSystemReachable(WaveDriver& driver) {
  return driver.waveInGetNumDevs() > 0 || reachableWithoutInputs(driver);
}

DeviceListItems DeviceSelection::refresh(WaveDriver& driver) {
  const DriverAction action(driver);
  const std::vector<WAVEINCAPS> inputs = readInputs(driver);
  const auto n = static_cast<std::uint32_t>(inputs.size());
  DeviceListItems shown;
  liveIds_.clear();
  for (const WAVEINCAPS& caps : inputs) {
    shown.items.push_back(printableName(caps.szPname));
    liveIds_.push_back(caps.szId);
  }
  if (n == 0) shown.serverReachable = reachableWithoutInputs(driver);

  const std::int32_t previous = shown_.selected;
  shown_ = std::move(shown);
  if (!shown_.serverReachable) {
    // Nothing to choose from and nobody to ask: no selection, and Start lets the driver say why.
    // The choice is kept for when the server is back.
    return shown_;
  }
  if (!chosenId_.empty()) {
    if (const std::optional<std::size_t> found = liveIndexOf(chosenId_)) {
      choose(static_cast<std::int32_t>(*found));
    } else {
      gone_ = {chosenId_, *chosenName_};
      shown_.items.push_back(gone_.second + " (unavailable)");
      shown_.selected = static_cast<std::int32_t>(n);
    }
  } else if (n > 0) {
    // Nothing chosen yet: the first input. An input chosen while it could not tell its identity
    // (its query had failed) is held by its position instead.
    const bool byPosition = chosenName_.has_value() && previous >= 0;
    choose(byPosition ? std::min(previous, static_cast<std::int32_t>(n) - 1) : 0);
  }
  return shown_;
}

void DeviceSelection::choose(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= shown_.items.size()) return;
  shown_.selected = index;
  if (static_cast<std::size_t>(index) >= liveIds_.size()) {
    // The unavailable item (again): the choice it stands for.
    chosenId_ = gone_.first;
    chosenName_ = gone_.second;
    return;
  }
  chosenId_ = liveIds_[static_cast<std::size_t>(index)];
  chosenName_ = shown_.items[static_cast<std::size_t>(index)];
}

StartInput DeviceSelection::startInput() const {
  const std::int32_t selected = shown_.selected;
  if (selected < 0) return {};
  if (static_cast<std::size_t>(selected) < liveIds_.size()) {
    return {true, selected, shown_.items[static_cast<std::size_t>(selected)]};
  }
  return {false, WAVE_MAPPER, gone_.second};
}

DeviceId DeviceSelection::mixerDevice() const {
  const std::int32_t selected = shown_.selected;
  return selected >= 0 && static_cast<std::size_t>(selected) < liveIds_.size() ? selected
                                                                               : WAVE_MAPPER;
}

std::optional<std::size_t> DeviceSelection::liveIndexOf(const std::string& id) const {
  const auto found = std::find(liveIds_.begin(), liveIds_.end(), id);
  if (found == liveIds_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - liveIds_.begin());
}

}  // namespace kestrel
