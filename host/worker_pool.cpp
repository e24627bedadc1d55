/*
 * Forks a fixed number of worker processes for one port and replaces those that end, until a
 * signal stops the pool. Pool::run() holds the port unless a socket was passed in, blocks the
 * signals it will collect, forks, and waits for a line from each worker in the ready_ pipe. Only
 * then does it announce the address and enter supervise(), which takes signals one at a time with
 * sigwaitinfo(), so no handler interrupts other work.
 */
#include "host/worker_pool.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "host/log.h"

namespace dm::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A worker that ends sooner than this after its start waits this long before
// it is started again, so a worker that cannot run does not spin the machine.
constexpr std::chrono::seconds kQuickEnd{1};
// The time all workers together have to write their ready lines.
constexpr std::chrono::seconds kStartLimit{30};

struct Worker {
  // Stays -1 while there is no process; stopAll() skips it then, because kill() with -1 would
  // signal every process it may reach.
  pid_t pid = -1;
  SteadyClock::time_point started;
};

std::string howItEnded(int status) {
  if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

int boundSocket(const asio::ip::tcp::endpoint& endpoint, bool sharePort, std::string& error) {
  int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // The options come before bind(), which is where the kernel weighs them against other sockets on
  // the port.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      (sharePort && ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) ||
      ::bind(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
    // Turned into text before close(), which may change errno.
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// A socket on the port that never listens: it keeps the port for the pool.
// A shared port would also take in another host's pool of the same user, which
// would then split the callers silently; a plain bind first refuses a port
// someone listens on already.
int reservePort(asio::ip::tcp::endpoint& endpoint, std::string& error) {
  // Port 0 asks the kernel for a free port, so there is nobody to probe for.
  if (endpoint.port() != 0) {
    int probe = boundSocket(endpoint, false, error);
    if (probe < 0) return -1;
    ::close(probe);
  }
  int fd = boundSocket(endpoint, true, error);
  if (fd < 0) return -1;
  // Reads back the address really bound: for port 0 the endpoint now holds the port the kernel
  // chose, which each worker is given. The capacity leaves room for either address family.
  socklen_t length = static_cast<socklen_t>(endpoint.capacity());
  ::getsockname(fd, endpoint.data(), &length);
  endpoint.resize(length);
  return fd;
}

class Pool {
 public:
  Pool(const Settings& settings, asio::ip::tcp::endpoint endpoint, unsigned count, const ServeOne& serveOne,
       int adoptFd)
      : settings_(settings), endpoint_(endpoint), serveOne_(serveOne), workers_(count), adoptFd_(adoptFd) {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Rounds up, so each worker gets at least one thread: 8 cores for 3 workers give (8 + 2) / 3 =
    // 3 each, 2 cores for 4 workers give 1. `count` must not be 0, as it divides.
    hashThreads_ = std::max(1u, (cores + count - 1) / count);
  }

  int run() {
    std::string error;
    // A passed socket holds the port already, for every worker.
    if (adoptFd_ < 0) {
      reserved_ = reservePort(endpoint_, error);
      if (reserved_ < 0) return fail("cannot listen on " + settings_.listen + ": " + error);
    }
    if (::pipe2(ready_, O_CLOEXEC) != 0) return fail("cannot make a pipe for the workers");
    // Blocked before the first fork, so a signal that comes early stays pending until supervise()
    // takes it. outside_ keeps the former mask for the workers.
    sigemptyset(&signals_);
    for (int s : {SIGCHLD, SIGTERM, SIGINT}) sigaddset(&signals_, s);
    ::sigprocmask(SIG_BLOCK, &signals_, &outside_);
    for (unsigned k = 0; k < workers_.size(); ++k) start(k);
    if (!awaitReady()) {
      stopAll();
      return fail("the workers did not all start; their lines above say why");
    }
    ::fcntl(ready_[0], F_SETFL, O_NONBLOCK);
    announce();
    return supervise();
  }

 private:
  static int fail(const std::string& line) {
    std::cerr << "drawmaster-host: " << line << "\n";
    return 1;
  }

  void start(unsigned k) {
    pid_t pid = ::fork();
    // The child asks for SIGTERM when its parent dies, so it does not outlive the pool, and takes
    // back the outer signal mask, without which that SIGTERM would stay blocked.
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::sigprocmask(SIG_SETMASK, &outside_, nullptr);
      // The parent's own copy keeps the port reserved, also while a worker is being replaced.
      if (reserved_ >= 0) ::close(reserved_);
      ::close(ready_[0]);
      ServeRole role{k + 1, endpoint_, ready_[1], hashThreads_, static_cast<unsigned>(workers_.size()), adoptFd_};
      int status = serveOne_(settings_, role);
      // _exit() skips the exit handlers copied from the parent, but it also leaves stdio buffers
      // unwritten, hence the flush.
      std::fflush(nullptr);
      ::_exit(status);
    }
    workers_[k] = {pid, SteadyClock::now()};
    logLine("worker " + std::to_string(k + 1) + " runs as pid " + std::to_string(pid));
  }

  // Each worker writes one line once it listens.
  bool awaitReady() {
    std::size_t lines = 0;
    auto deadline = SteadyClock::now() + kStartLimit;
    while (lines < workers_.size() && SteadyClock::now() < deadline) {
      pollfd p{ready_[0], POLLIN, 0};
      if (::poll(&p, 1, 100) == 1) {
        char buf[256];
        ssize_t n = ::read(ready_[0], buf, sizeof buf);
        // Counts line ends, not reads, since one read may bring the lines of several workers.
        for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
      }
      int status = 0;
      // A worker that ends during the start fails the whole start instead of being replaced; the
      // poll timeout has this looked at about every 100 ms.
      if (::waitpid(-1, &status, WNOHANG) > 0) return false;
    }
    return lines >= workers_.size();
  }

  void announce() {
    std::string where = endpoint_.address().to_string() + ":" + std::to_string(endpoint_.port());
    logLine("listening on " + where + " with " + std::to_string(workers_.size()) + " workers");
    if (settings_.readyFd < 0) return;
    std::string line = where + "\n";
    ssize_t ignored = ::write(settings_.readyFd, line.data(), line.size());
    (void)ignored;
    ::close(settings_.readyFd);
  }

  int supervise() {
    for (;;) {
      siginfo_t info{};
      int signal = ::sigwaitinfo(&signals_, &info);
      if (signal == SIGCHLD) {
        restartEnded();
        continue;
      }
      if (signal == SIGTERM || signal == SIGINT) {
        logLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ": ending the workers");
        stopAll();
        logLine("stopped");
        return 0;
      }
    }
  }

  void restartEnded() {
    char drain[256];
    // Replaced workers write a ready line too, which nobody waits for; left there, such lines
    // could fill the pipe and block a writer. The read end no longer blocks by now, so an empty
    // pipe ends the loop.
    while (::read(ready_[0], drain, sizeof drain) > 0) {
    }
    int status = 0;
    pid_t pid;
    // Pending SIGCHLDs merge into one, so a single signal may stand for several ended workers.
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
      for (unsigned k = 0; k < workers_.size(); ++k) {
        if (workers_[k].pid != pid) continue;
        logLine("worker " + std::to_string(k + 1) + " (pid " + std::to_string(pid) + ") " + howItEnded(status) +
                ": starting it again");
        // A stop signal during this pause stays pending, as it is blocked, and is taken once the
        // restarts are done.
        if (SteadyClock::now() - workers_[k].started < kQuickEnd) std::this_thread::sleep_for(kQuickEnd);
        start(k);
      }
    }
  }

  void stopAll() {
    // All workers are told first and waited for afterwards, so they shut down side by side and the
    // wait is that of the slowest, not the sum.
    for (const Worker& w : workers_) {
      if (w.pid > 0) ::kill(w.pid, SIGTERM);
    }
    for (Worker& w : workers_) {
      if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
      w.pid = -1;
    }
  }

  // settings_ and serveOne_ are references, so both must outlive the pool; runWorkers() keeps it
  // within a single call.
  const Settings& settings_;
  asio::ip::tcp::endpoint endpoint_;
  const ServeOne& serveOne_;
  std::vector<Worker> workers_;
  unsigned hashThreads_ = 1;
  int reserved_ = -1;
  int adoptFd_ = -1;
  int ready_[2] = {-1, -1};
  sigset_t signals_{};
  sigset_t outside_{};
};

}  // namespace

// Blocks the calling thread for the life of the pool: 0 after a stop signal, 1 when the start
// failed.
int runWorkers(const Settings& settings, const asio::ip::tcp::endpoint& endpoint, unsigned workers,
               const ServeOne& serveOne, int adoptFd) {
  return Pool(settings, endpoint, workers, serveOne, adoptFd).run();
}

}  // namespace dm::host
