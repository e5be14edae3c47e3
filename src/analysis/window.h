// SPDX-License-Identifier: GPL-3.0-or-later
// Window-function tables: integer weights, 32767 per unit of the window formula.
#pragma once

#include <cstdint>
#include <span>

namespace kestrel {

enum class WindowFunction { Hanning, KaiserBessel, FlatTop };

// Fills table with the periodic window of length table.size().
void fillWindowTable(WindowFunction window, std::span<std::int32_t> table);

}  // namespace kestrel
