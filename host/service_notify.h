// Tells systemd (Type=notify) how the host is doing: READY once it listens,
// STOPPING when it shuts down, and WATCHDOG while its event loop turns. Speaks
// the datagram protocol of $NOTIFY_SOCKET itself; without that variable every
// call does nothing.
//
// [io-thread]
#ifndef DM_HOST_SERVICE_NOTIFY_H
#define DM_HOST_SERVICE_NOTIFY_H

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <string>

namespace dm::host {

// The listening socket systemd passed (socket activation: $LISTEN_PID is this
// process, $LISTEN_FDS at least 1), or -1. The variables are cleared, so no
// child takes the socket for its own.
int activatedSocket();

class ServiceNotify {
 public:
  explicit ServiceNotify(asio::io_context& io);
  ~ServiceNotify();
  ServiceNotify(const ServiceNotify&) = delete;
  ServiceNotify& operator=(const ServiceNotify&) = delete;

  // READY=1 with the address in STATUS; starts the watchdog when $WATCHDOG_USEC asks.
  void ready(const std::string& listening);
  void stopping();

 private:
  void send(const std::string& state);
  void beat();

  int fd_ = -1;
  std::string socket_;
  asio::steady_timer watchdog_;
  std::chrono::microseconds interval_{0};
};

}  // namespace dm::host

#endif
