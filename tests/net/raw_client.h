// A blocking POSIX client for feeding a listener bytes no well-behaved peer
// would send. Reads give up after a generous receive timeout.
#ifndef DM_TESTS_NET_RAW_CLIENT_H
#define DM_TESTS_NET_RAW_CLIENT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "net/frame_parser.h"
#include "net/messages.h"

namespace dm::net::test {

class RawClient {
 public:
  // With `receiveBuffer`, the socket's receive buffer is that small, so that a
  // client that stops reading stalls the sender soon. With `from`, the link
  // leaves from that loopback address.
  explicit RawClient(std::uint16_t port, int receiveBuffer = 0, const char* from = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &source.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        throw std::runtime_error("raw client could not bind its source address");
      }
    }
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      throw std::runtime_error("raw client could not connect");
    }
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  void send(const Message& m) { write(serializeFrame(encode(m))); }

  // The next whole message; nothing at end of stream, on a receive timeout or
  // on bytes that do not parse.
  std::optional<Message> receive() {
    FrameParser parser;
    for (;;) {
      ParseResult r = parser.parse(pending_);
      if (r.status == ParseStatus::Bad) return std::nullopt;
      if (r.status == ParseStatus::Frame) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(r.used));
        return decode(r.frame).message;
      }
      std::uint8_t buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      pending_.insert(pending_.end(), buf, buf + n);
    }
  }

  // True when the other side closed the stream (after anything still unread).
  bool closedByPeer() {
    std::uint8_t buf[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  int fd_ = -1;
  Bytes pending_;
};

// Logs a raw client in with Hello and Login; true when accepted.
inline bool rawLogin(RawClient& raw, const std::string& user, const std::string& password) {
  raw.send(Hello{kProtocolVersion, "raw"});
  raw.send(Login{LoginMethod::Password, user, password});
  auto hello = raw.receive();
  auto result = raw.receive();
  return hello && result && std::holds_alternative<LoginResult>(*result) &&
         std::get<LoginResult>(*result).status == LoginStatus::Accepted;
}

}  // namespace dm::net::test

#endif
