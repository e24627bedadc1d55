// The yardstick of the load run: a bare epoll echo server in a child process
// of its own, so its memory and CPU are measured apart from the generator's.
#ifndef DM_BENCH_LOAD_ECHO_SERVER_H
#define DM_BENCH_LOAD_ECHO_SERVER_H

#include <sys/types.h>

#include <cstdint>

namespace dm::bench {

struct EchoServer {
  pid_t pid = -1;
  std::uint16_t port = 0;
};

// Forks the server (call it before starting any thread); it listens on
// 127.0.0.1 and lives until killed.
EchoServer startEchoServer();
void stopEchoServer(EchoServer& server);

}  // namespace dm::bench

#endif
