// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file a user picked (a reference trace) into memory, with an error that says
// which file and why.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

namespace kestrel {

// A spectrum file of the largest FFT is well under 1 MiB; anything far larger is not one, and
// is refused before it fills the memory.
inline constexpr std::size_t kLargestTextFile = 16u << 20;

// The file's bytes, or an error naming it and the reason ("cannot read 'a.csv': No such file or
// directory"; its code is the errno, or EFBIG past limit).
Result<std::string> readFileText(const std::string& path, std::size_t limit = kLargestTextFile);

}  // namespace kestrel
