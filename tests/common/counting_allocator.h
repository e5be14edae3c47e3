// SPDX-License-Identifier: GPL-3.0-or-later
// Replaces the program's global allocator with one that counts every allocation, so a test can
// prove that a path allocates nothing. Include it in exactly one file of a test executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace kestrel::testing {
inline std::atomic<long> allocations{0};
}  // namespace kestrel::testing

void* operator new(std::size_t size) {
  kestrel::testing::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
