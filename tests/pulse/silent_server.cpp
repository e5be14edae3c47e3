// SPDX-License-Identifier: GPL-3.0-or-later
// The silent server: accept, read and drop, never answer.
#include "silent_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrel::testing {

SilentServer::SilentServer() {
  // mkdtemp replaces the trailing XXXXXX in place, so the string needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-silent-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "mkdtemp: " + std::string(std::strerror(errno));
    return;
  }
  dir_ = pattern;
  socket_ = dir_ / "silent.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, hence >= and the copy of one byte less.
  if (socket_.string().size() >= sizeof(address.sun_path)) {
    why_ = "socket path too long: " + socket_.string();
    return;
  }
  std::strncpy(address.sun_path, socket_.c_str(), sizeof(address.sun_path) - 1);
  listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // On any failure the thread is never started, so listening() reports false along with the errno
  // text.
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    why_ = "socket: " + std::string(std::strerror(errno));
    return;
  }
  thread_ = std::thread([this] { run(); });
}

// The byte on the wake pipe ends the poll, and the thread is joined before any descriptor it polls
// is closed.
SilentServer::~SilentServer() {
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    thread_.join();
  }
  for (int fd : {listen_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// The thread is joinable only when the constructor got all the way to starting it.
bool SilentServer::listening(std::string& why) const {
  why = why_;
  return thread_.joinable();
}

void SilentServer::run() {
  std::vector<int> clients;
  std::vector<pollfd> watched;
  char sink[4096];
  for (;;) {
    // The poll set is rebuilt on each pass because clients come and go: the wake pipe sits at 0,
    // the listener at 1, clients from 2.
    watched.assign({{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}});
    for (int fd : clients) watched.push_back({fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe, a hangup included, ends the loop.
    if (watched[0].revents != 0) break;
    if ((watched[1].revents & POLLIN) != 0) {
      const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client >= 0) {
        clients.push_back(client);
        accepted_.fetch_add(1);
      }
    }
    // What a client writes is read and dropped, so its writes never block; a client that has
    // gone is closed.
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      const ssize_t got = ::read(watched[i].fd, sink, sizeof sink);
      // A read of 0 means the client closed; EAGAIN only means nothing was left to read.
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(watched[i].fd);
        std::erase(clients, watched[i].fd);
      }
    }
  }
  // Closing the remaining clients lets their peers see end of file.
  for (int fd : clients) ::close(fd);
}

}  // namespace kestrel::testing
