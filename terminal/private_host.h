// The private host of `drawmaster play`: drawmaster-host serving one local
// data folder on 127.0.0.1 on a free port, accepting one login with a one-time
// token that only this terminal knows. The token travels in a file only this
// user can read, never on a command line; the host deletes it once read.
#ifndef DM_TERMINAL_PRIVATE_HOST_H
#define DM_TERMINAL_PRIVATE_HOST_H

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dm::term {

struct PrivateHostOptions {
  std::string program;  // drawmaster-host
  std::string dataDir;  // created and filled with `init` on every start
  std::string handle;   // the local player's account name
};

class PrivateHost {
 public:
  // Starts `init`, then `serve`, on a thread of its own and returns at once.
  // The host stays with that thread: the kernel tells the host to end when
  // the thread that started it ends, so the thread lives until the host does.
  static std::unique_ptr<PrivateHost> launch(PrivateHostOptions options);
  // Stops the host (SIGTERM, then SIGKILL if it lingers) and waits for it;
  // a start still running is waited for first.
  ~PrivateHost();

  // Calls `onStarted` once the start has ended, well or not: on the starting
  // thread, or never when it had already ended (starting() says so).
  void whenStarted(std::function<void()> onStarted);
  bool starting() const;
  // After the start: empty when the host listens, else one line saying why not.
  std::string error() const;

  // Valid once the start has ended well.
  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_; }
  const std::string& handle() const { return handle_; }
  // The one-time token; cleared once it has been used.
  std::string& token() { return token_; }

 private:
  explicit PrivateHost(PrivateHostOptions options);
  // On the keeper thread: the start, then waiting for the stop, then the stop.
  void keep(const std::stop_token& stopping);
  bool start(std::string& error);
  void stop();

  const PrivateHostOptions options_;
  pid_t pid_ = -1;
  std::string address_ = "127.0.0.1";
  std::uint16_t port_ = 0;
  std::string handle_;
  std::string token_;
  std::string logPath_;
  mutable std::mutex mutex_;
  std::condition_variable_any ended_;
  bool starting_ = true;
  std::string error_;
  std::function<void()> onStarted_;
  // Last: joined before the members it uses go.
  std::jthread keeper_;
};

// The host program: `configured` when set, else drawmaster-host beside this
// program, else in the build tree's host folder next to it. Empty when none
// of them is an executable file.
std::string findHostProgram(const std::string& configured);

// An account name the host accepts (1 to 20 printable ASCII characters, no
// space) made from a login name; "player" when nothing is left of it.
std::string localHandle(const std::string& loginName);

}  // namespace dm::term

#endif
