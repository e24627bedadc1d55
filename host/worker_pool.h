// `serve --workers N`: N host processes on one port. The first process binds
// the port with SO_REUSEPORT without listening on it (so the port stays its
// while workers come and go), forks the workers, each of which opens its own
// listening socket on that port and runs its own event loop, modules and
// instances over the one data folder; the kernel spreads new links over them.
// A worker that ends unasked is logged and started again; SIGTERM or SIGINT
// is passed on to every worker, and each ends its games and records them.
#ifndef DM_HOST_WORKER_POOL_H
#define DM_HOST_WORKER_POOL_H

#include <asio/ip/tcp.hpp>
#include <functional>
#include <optional>

#include "host/settings.h"

namespace dm::host {

// How one serving process runs: alone, or as worker `worker` (1..N) of a pool.
struct ServeRole {
  unsigned worker = 0;
  std::optional<asio::ip::tcp::endpoint> sharedEndpoint;  // the pool's port, already chosen
  int readyFd = -1;                                       // a pool worker says "ADDR:PORT" here once it listens
  unsigned hashThreads = 0;                               // its share of the cores for password checks; 0: all of them
  unsigned poolSize = 1;                                  // how many workers the pool runs, for `status`
  int adoptFd = -1;                                       // a listening socket systemd passed, shared by every worker
};

using ServeOne = std::function<int(const Settings&, const ServeRole&)>;

// Runs the pool until SIGTERM or SIGINT; the program's exit status. Call it
// before any thread has been started: it forks.
// `adoptFd` is a listening socket systemd passed, taken by every worker, or -1.
int runWorkers(const Settings& settings, const asio::ip::tcp::endpoint& endpoint, unsigned workers,
               const ServeOne& serveOne, int adoptFd = -1);

}  // namespace dm::host

#endif
