// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file or nothing: a temporary file beside the target, flushed to the disk, then
// renamed over it. A failed write leaves any file already there as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "base/result.h"

namespace kestrel {

// What the contents go through: ::write, or a test's writer that fails part-way. Returns as
// write(2) does (bytes written, or -1 with errno set).
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

struct Written {};

// Writes contents to path atomically. The new file keeps the permissions of the one it replaces
// (a new one gets 0666 less the umask). The error's text names the file and the reason
// ("cannot write 'x.csv': No space left on device"); its code is the errno.
Result<Written> writeFileAtomically(const std::string& path, std::string_view contents,
                                    WriteCall write = nullptr);

}  // namespace kestrel
