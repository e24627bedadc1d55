/*
 * Sends the host's state as single datagrams to the socket named by $NOTIFY_SOCKET, and picks up a
 * listening socket handed over at start. The constructor opens fd_ and works out the watchdog
 * interval; ready() announces the address and starts beat(), which re-arms its own timer after
 * each message, and stopping() cancels that timer before it announces the end. Without the
 * variable fd_ stays -1 and send() returns at once.
 */
#include "host/service_notify.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/log.h"

namespace dm::host {

int activatedSocket() {
  constexpr int kFirstPassedFd = 3;
  const char* pid = std::getenv("LISTEN_PID");
  const char* fds = std::getenv("LISTEN_FDS");
  // A child inherits these variables too, so descriptor 3 counts as ours only when the pid
  // matches.
  bool ours = pid && fds && std::atol(pid) == ::getpid() && std::atoi(fds) >= 1;
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  if (!ours) return -1;
  ::fcntl(kFirstPassedFd, F_SETFD, FD_CLOEXEC);
  return kFirstPassedFd;
}

ServiceNotify::ServiceNotify(asio::io_context& io) : watchdog_(io) {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return;
  socket_ = path;
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (const char* usec = std::getenv("WATCHDOG_USEC")) {
    // WATCHDOG_PID names the process meant; another one's value is not ours.
    const char* pid = std::getenv("WATCHDOG_PID");
    // Half the allowed time, so that a beat comes well before the limit: 30000000 gives one every
    // 15 s.
    if (!pid || std::atol(pid) == ::getpid()) interval_ = std::chrono::microseconds(std::atoll(usec) / 2);
  }
}

ServiceNotify::~ServiceNotify() {
  if (fd_ >= 0) ::close(fd_);
}

void ServiceNotify::ready(const std::string& listening) {
  send("READY=1\nSTATUS=listening on " + listening);
  if (interval_.count() > 0) beat();
}

void ServiceNotify::stopping() {
  watchdog_.cancel();
  send("STOPPING=1");
}

void ServiceNotify::beat() {
  send("WATCHDOG=1");
  watchdog_.expires_after(interval_);
  watchdog_.async_wait([this](const asio::error_code& ec) {
    // A cancelled wait arrives with an error, which ends the chain of beats.
    if (!ec) beat();
  });
}

void ServiceNotify::send(const std::string& state) {
  if (fd_ < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socket_.data(), socket_.size());
  // An abstract socket ("@name") starts with a zero byte in place of the '@'.
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  // Counts the name's own bytes only: in an abstract name, zero bytes within the length would be
  // part of the name.
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_.size());
  if (::sendto(fd_, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length) < 0) {
    logLine("systemd notification not sent: " + std::string(std::strerror(errno)));
  }
}

}  // namespace dm::host
