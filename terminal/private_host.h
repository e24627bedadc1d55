// The private host of `drawmaster play`: drawmaster-host serving one local
// data folder on 127.0.0.1 on a free port, accepting one login with a one-time
// token that only this terminal knows. The token travels in a file only this
// user can read, never on a command line; the host deletes it once read.
#ifndef DM_TERMINAL_PRIVATE_HOST_H
#define DM_TERMINAL_PRIVATE_HOST_H

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace dm::term {

struct PrivateHostOptions {
  std::string program;  // drawmaster-host
  std::string dataDir;  // created and filled with `init` on every start
  std::string handle;   // the local player's account name
};

class PrivateHost {
 public:
  // Runs `init`, then `serve`, and waits until it listens. Nothing and `error`
  // (one line) when the host cannot be started.
  static std::unique_ptr<PrivateHost> start(const PrivateHostOptions& options, std::string& error);
  // Stops the host (SIGTERM, then SIGKILL if it lingers) and waits for it.
  ~PrivateHost();

  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_; }
  const std::string& handle() const { return handle_; }
  // The one-time token; cleared once it has been used.
  std::string& token() { return token_; }
  // The host's log ("host.log" in its data folder).
  const std::string& logPath() const { return logPath_; }

 private:
  PrivateHost() = default;
  pid_t pid_ = -1;
  std::string address_ = "127.0.0.1";
  std::uint16_t port_ = 0;
  std::string handle_;
  std::string token_;
  std::string logPath_;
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
