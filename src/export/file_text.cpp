// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads on POSIX calls, bounded in size.
#include "export/file_text.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

Error failure(const std::string& path, int code, const char* reason = nullptr) {
  return Error{code, "cannot read '" + path + "': " + (reason ? reason : std::strerror(code))};
}

}  // namespace

Result<std::string> readFileText(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return failure(path, code);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return failure(path, EISDIR);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return failure(path, code);
    }
    if (got == 0) break;
    // A pipe or a device has no size to check beforehand: the limit holds as it is read.
    if (text.size() + static_cast<std::size_t>(got) > limit) {
      ::close(fd);
      return failure(path, EFBIG, "too large for a spectrum file");
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace kestrel
