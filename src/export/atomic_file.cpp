// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic write on POSIX calls: open O_EXCL beside the target, write, fsync, close, rename,
// then fsync the folder so that the rename itself survives a crash.
#include "export/atomic_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

Error failure(const std::string& path, int code) {
  return Error{code, "cannot write '" + path + "': " + std::strerror(code)};
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Result<Written> writeFileAtomically(const std::string& path, std::string_view contents,
                                    WriteCall write) {
  if (write == nullptr) write = ::write;
  const auto slash = path.rfind('/');
  const std::string folder = folderOf(path);
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(prefix.size());
  if (name.empty()) return failure(path, EISDIR);

  // A hidden name of our own beside the target: the rename then stays on one file system.
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary =
        prefix + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failure(path, errno);
  }
  if (fd < 0) return failure(path, EEXIST);

  int code = 0;
  // The replaced file's permissions carry over to the new one.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      code = EISDIR;
    } else if (::fchmod(fd, existing.st_mode & 07777) != 0) {
      code = errno;
    }
  }
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (code == 0 && left > 0) {
    const ssize_t done = write(fd, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      code = errno;
    } else if (done == 0) {
      code = EIO;  // a writer that takes nothing would loop for ever
    } else {
      data += done;
      left -= static_cast<std::size_t>(done);
    }
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temporary.c_str());
    return failure(path, code);
  }
  // The rename is done; making it durable is best effort (some file systems refuse a folder's
  // fsync), and the file is whole either way.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return Written{};
}

}  // namespace kestrel
