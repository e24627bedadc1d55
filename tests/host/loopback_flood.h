// Many raw connections to a host on loopback, each from a source address of
// its own choosing inside 127.0.0.0/8, for tests that drive the host past its
// bounds. Every connection is closed when the flood goes out of scope; connects
// and waits are bounded in time.
#ifndef DM_TESTS_HOST_LOOPBACK_FLOOD_H
#define DM_TESTS_HOST_LOOPBACK_FLOOD_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/messages.h"

namespace dm::host::test {

// 127.<second>.<n / 250>.<1 + n % 250>: `count` distinct addresses in one /16.
inline std::string floodAddress(int second, int n) {
  return "127." + std::to_string(second) + "." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

// The test process holds a flood's descriptors itself.
inline void raiseOwnDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

class LoopbackFlood {
 public:
  explicit LoopbackFlood(std::uint16_t port) : port_(port) { raiseOwnDescriptorLimit(); }
  ~LoopbackFlood() { closeAll(); }
  LoopbackFlood(const LoopbackFlood&) = delete;
  LoopbackFlood& operator=(const LoopbackFlood&) = delete;

  // Opens a connection from `source`; false when it could not be made within a second.
  bool open(const std::string& source, const net::Bytes& first = {}) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
      ::close(fd);
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (::poll(&p, 1, 1000) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      ::close(fd);
      return false;
    }
    if (!first.empty() && ::send(fd, first.data(), first.size(), MSG_NOSIGNAL) < 0) {
      ::close(fd);
      return false;
    }
    fds_.push_back(fd);
    return true;
  }
  // Opens one connection from each of `count` addresses (floodAddress(second, n)).
  int openFrom(int second, int count, const net::Bytes& first = {}) {
    int opened = 0;
    for (int n = 0; n < count; ++n) opened += open(floodAddress(second, n), first) ? 1 : 0;
    return opened;
  }

  // Sends `bytes` on every open connection; how many took all of them.
  int sendAll(const net::Bytes& bytes) {
    int sent = 0;
    for (int fd : fds_) sent += ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()) ? 1 : 0;
    return sent;
  }

  // How many connections the host has closed (read to their end) by now.
  int closedByHost() {
    int closed = 0;
    for (int fd : fds_) {
      char buf[4096];
      ssize_t n;
      while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
      }
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
    }
    return closed;
  }
  // Waits (up to `wait`) until the host has closed at least `count`; the number closed.
  int waitClosedByHost(int count, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + wait;
    int closed = closedByHost();
    while (closed < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      closed = closedByHost();
    }
    return closed;
  }

  int size() const { return static_cast<int>(fds_.size()); }
  void closeAll() {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
  }

 private:
  std::uint16_t port_;
  std::vector<int> fds_;
};

}  // namespace dm::host::test

#endif
