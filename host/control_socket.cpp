/*
 * Both ends of the status exchange over a Unix stream socket. ControlSocket::open probes the path,
 * clears a dead socket file, binds and listens, then hands the acceptor to a RequestServer
 * together with the answer function and the peer check. The ControlSocket holds that server, and
 * its destructor closes it and removes the file. askStatus is the blocking client side: it
 * connects, sends one line and copies to stdout whatever comes back before the stream ends.
 */
#include "host/control_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <asio/local/stream_protocol.hpp>
#include <cstring>
#include <iostream>

#include "host/log.h"
#include "host/request_server.h"

namespace dm::host {

namespace {

using Local = asio::local::stream_protocol;

// A socket file that nobody answers is what a host that died leaves behind.
bool someoneAnswers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short, so the path stays
  // null-terminated. open has checked the length before calling this.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // With no listener behind it the file gives a refused connection, and a missing file fails as
  // well; both mean the path can be taken.
  bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

// Returns an empty string to accept the peer, else the reason for refusing. The uid comes from the
// kernel, not from anything the peer sends.
std::string refuseStrangers(Local::socket& peer) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(peer.native_handle(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) {
    return "control socket: the peer's user cannot be told, refused";
  }
  if (cred.uid == ::geteuid() || cred.uid == 0) return "";
  return "control socket: user " + std::to_string(cred.uid) + " refused (only the host's own user is answered)";
}

}  // namespace

struct ControlSocket::Server : RequestServer<Local> {
  using RequestServer<Local>::RequestServer;
};

std::unique_ptr<ControlSocket> ControlSocket::open(asio::io_context& io, const std::string& path, Answer answer,
                                                   std::string& error) {
  // The path needs room for its terminating null: on Linux sun_path has 108 bytes, so 107
  // characters pass and 108 are refused.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    error = "the control socket path " + path + " is too long for a Unix socket: use a shorter --data folder";
    return nullptr;
  }
  // This must come before the unlink, which would also remove the socket of a living host and
  // leave that host unreachable.
  if (someoneAnswers(path)) {
    error = "another host serves from this data folder (" + path + " answers)";
    return nullptr;
  }
  ::unlink(path.c_str());
  Local::acceptor acceptor(io);
  asio::error_code ec;
  acceptor.open(Local(), ec);
  // The mask 0177 leaves only the owner's read and write bits, so the file is never more open than
  // 0600, not even between bind and chmod. The mask belongs to the whole process, so it is put
  // back at once.
  mode_t before = ::umask(0177);
  if (!ec) acceptor.bind(Local::endpoint(path), ec);
  ::umask(before);
  if (!ec) acceptor.listen(4, ec);
  if (ec) {
    error = "cannot make the control socket " + path + ": " + ec.message();
    return nullptr;
  }
  ::chmod(path.c_str(), 0600);
  RequestServer<Local>::Handlers handlers{
      [answer = std::move(answer)](const std::string& request, RequestServer<Local>::Reply reply) {
        // The inner function holds its own copy of reply, so an answer may come after this handler
        // has returned.
        answer(request, [reply](std::string text) {
          reply(text.empty() ? "unknown request: ask 'status'\n" : std::move(text));
        });
      },
      refuseStrangers, [](const std::string& line) { logLine(line); }};
  auto server = std::make_shared<Server>(std::move(acceptor), "\n", std::move(handlers));
  server->start();
  return std::unique_ptr<ControlSocket>(new ControlSocket(std::move(server), path));
}

ControlSocket::ControlSocket(std::shared_ptr<Server> server, std::string path)
    : server_(std::move(server)), path_(std::move(path)) {}

ControlSocket::~ControlSocket() {
  server_->close();
  ::unlink(path_.c_str());
}

int askStatus(const std::string& dataDir) {
  const std::string path = dataDir + "/" + kControlSocketFile;
  auto fail = [&](const std::string& why) {
    std::cerr << "drawmaster-host: " << why << "\n";
    return 1;
  };
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Read before close, which may overwrite errno.
    std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return fail("no host answers at " + path + " (" + why + "): is 'drawmaster-host serve' running with this --data?");
  }
  // The limit is five seconds for each read, not for the whole exchange.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const char request[] = "status\n";
  std::string answer;
  // The length leaves out the terminating null, so 7 bytes go out. MSG_NOSIGNAL turns a closed
  // peer into an error instead of a SIGPIPE that would end the program.
  if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1)) {
    char buffer[4096];
    // Reads until the peer closes the stream, an error occurs or the wait runs out.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.empty()) return fail("the host at " + path + " did not answer (it answers only its own user)");
  std::cout << answer;
  return 0;
}

}  // namespace dm::host
