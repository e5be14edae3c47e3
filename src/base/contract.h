// SPDX-License-Identifier: GPL-3.0-or-later
// Preconditions of the engine's interfaces: checked in every build, because a broken one would
// read or write past an array. A failed check names itself on stderr and aborts.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kestrel::detail {

[[noreturn]] inline void contractFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "kestrel: precondition failed at %s:%d: %s\n", file, line, condition);
  std::abort();
}

}  // namespace kestrel::detail

#define KESTREL_EXPECTS(condition)    \
  ((condition) ? static_cast<void>(0) \
               : ::kestrel::detail::contractFailed(#condition, __FILE__, __LINE__))
