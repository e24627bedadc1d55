// The Unix control socket in the data folder ("control.sock", mode 0600) that
// `drawmaster-host status` asks. Only the host's own user (or root) is answered:
// the peer's uid is checked, so a looser folder mode does not open it up.
#ifndef DM_HOST_CONTROL_SOCKET_H
#define DM_HOST_CONTROL_SOCKET_H

#include <asio/io_context.hpp>
#include <functional>
#include <memory>
#include <string>

namespace dm::host {

inline constexpr char kControlSocketFile[] = "control.sock";

class ControlSocket {
 public:
  // The answer to one request line ("status\n"), handed to the function it
  // gets, at once or later on the loop; an unknown request gets "".
  using Answer = std::function<void(const std::string& request, std::function<void(std::string)> reply)>;
  // Listens at `path`, replacing a socket left by a host that is gone; nothing
  // and `error` set when it cannot.
  static std::unique_ptr<ControlSocket> open(asio::io_context& io, const std::string& path, Answer answer,
                                             std::string& error);
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

 private:
  struct Server;
  ControlSocket(std::shared_ptr<Server> server, std::string path);
  std::shared_ptr<Server> server_;
  std::string path_;
};

// `drawmaster-host status`: asks the host serving from `dataDir`; the exit status.
int askStatus(const std::string& dataDir);

}  // namespace dm::host

#endif
