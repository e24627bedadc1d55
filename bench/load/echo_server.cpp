/*
 * Binds a loopback listener, then forks a child that writes back whatever its connections send
 * until it is killed. The parent closes its own copy of the listener and returns the child's pid
 * and port. One epoll loop on one thread serves the listener and the connections, so the
 * per-connection buffers need no lock. stopEchoServer takes the struct that startEchoServer
 * filled.
 */
#include "bench/load/echo_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

namespace dm::bench {

namespace {

// Level-triggered: read what is there, write it back; what the socket will
// not take yet waits in that connection's buffer.
[[noreturn]] void serveEcho(int listener) {
  int ep = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listener;
  ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
  std::unordered_map<int, std::vector<char>> unsent;
  std::vector<epoll_event> events(1024);
  char buf[65536];
  for (;;) {
    int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), -1);
    for (int i = 0; i < n; ++i) {
      int fd = events[i].data.fd;
      if (fd == listener) {
        int c;
        // One event can stand for several waiting connections; the non-blocking listener ends the
        // loop with an error once none is left.
        while ((c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
          int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          epoll_event cev{};
          cev.events = EPOLLIN;
          cev.data.fd = c;
          ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
        }
        continue;
      }
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got <= 0) {
        if (got < 0 && errno == EAGAIN) continue;
        ::close(fd);
        // The kernel reuses fd numbers, so bytes left here would go to the next connection with
        // this number.
        unsent.erase(fd);
        continue;
      }
      ssize_t put = ::write(fd, buf, static_cast<std::size_t>(got));
      if (put < got) {
        auto& rest = unsent[fd];
        rest.insert(rest.end(), buf + (put > 0 ? put : 0), buf + got);
        ssize_t again = ::write(fd, rest.data(), rest.size());
        if (again > 0) rest.erase(rest.begin(), rest.begin() + again);
      }
    }
  }
}

}  // namespace

EchoServer startEchoServer() {
  EchoServer s;
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel pick a free one, which getsockname then reads back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener, 4096) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listener);
    return s;
  }
  s.port = ntohs(addr.sin_port);
  s.pid = ::fork();
  // The socket already listens, so clients can connect before the child first runs.
  if (s.pid == 0) serveEcho(listener);
  ::close(listener);
  return s;
}

void stopEchoServer(EchoServer& server) {
  // kill with 0 or -1 would signal many processes, not one child.
  if (server.pid <= 0) return;
  ::kill(server.pid, SIGKILL);
  ::waitpid(server.pid, nullptr, 0);
  server.pid = -1;
}

}  // namespace dm::bench
