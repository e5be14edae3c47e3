// SPDX-License-Identifier: GPL-3.0-or-later
// The open inputs of a wave-in driver by handle: handles count up from 1 (0 is no device),
// inputs stay in the order they were opened. Not locked: the driver calls it under its own lock.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "capture/wave_types.h"

namespace kestrel {

// Input is the driver's record of one open input; it must have a member `HWAVEIN handle`.
template <typename Input>
class HandleTable {
 public:
  // Gives the input the next handle and keeps it; returns the handle.
  HWAVEIN add(std::unique_ptr<Input> input) {
    input->handle = next_++;
    if (next_ == kNoWaveIn) next_ = 1;  // after 2^32 opens: skip the "no device" value
    const HWAVEIN handle = input->handle;
    inputs_.push_back(std::move(input));
    return handle;
  }

  // The input open under handle, or null.
  Input* find(HWAVEIN handle) const {
    for (const auto& input : inputs_) {
      if (input->handle == handle) return input.get();
    }
    return nullptr;
  }

  // Takes the input out of the table; null if no input is open under handle.
  std::unique_ptr<Input> remove(HWAVEIN handle) {
    const auto it = std::find_if(inputs_.begin(), inputs_.end(),
                                 [&](const auto& input) { return input->handle == handle; });
    if (it == inputs_.end()) return nullptr;
    std::unique_ptr<Input> taken = std::move(*it);
    inputs_.erase(it);
    return taken;
  }

  void clear() { inputs_.clear(); }
  std::size_t size() const { return inputs_.size(); }
  // The open inputs, in the order they were opened.
  auto begin() const { return inputs_.begin(); }
  auto end() const { return inputs_.end(); }

 private:
  std::vector<std::unique_ptr<Input>> inputs_;
  HWAVEIN next_ = 1;
};

}  // namespace kestrel
