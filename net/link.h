// One connected byte stream, plain TCP or TLS over TCP, with the few operations
// a session needs. The choice is made once, when the link is set up.
#ifndef DM_NET_LINK_H
#define DM_NET_LINK_H

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <asio.hpp>

#include "net/tls_stream.h"

namespace dm::net {

enum class Transport { Plain, Tls };

// The most one write system call is offered (a session gathers up to 1 MiB).
inline constexpr std::size_t kMaxWriteCall = 1024 * 1024;

class Link {
 public:
  using Socket = asio::ip::tcp::socket;
  using TlsStream = net::TlsStream;

  explicit Link(Socket socket) : stream_(std::move(socket)) {}
  explicit Link(TlsStream stream) : stream_(std::move(stream)) {}

  Transport transport() const { return std::holds_alternative<Socket>(stream_) ? Transport::Plain : Transport::Tls; }
  Socket& socket() {
    if (auto* s = std::get_if<Socket>(&stream_)) return *s;
    return std::get<TlsStream>(stream_).socket();
  }
  // The SSL object of a TLS link, nullptr for a plain one.
  SSL* ssl() {
    auto* t = std::get_if<TlsStream>(&stream_);
    return t ? t->ssl() : nullptr;
  }

  template <typename Handler>
  void asyncReadSome(asio::mutable_buffer into, Handler&& handler) {
    if (auto* t = std::get_if<TlsStream>(&stream_)) return t->asyncReadSome(into, std::forward<Handler>(handler));
    std::get<Socket>(stream_).async_read_some(into, std::forward<Handler>(handler));
  }
  template <typename Handler>
  void asyncWrite(std::vector<asio::const_buffer> buffers, Handler&& handler) {
    if (auto* t = std::get_if<TlsStream>(&stream_))
      return t->asyncWrite(std::move(buffers), std::forward<Handler>(handler));
    // Asio's own condition passes at most 64 KiB to each write; a gathered
    // write of several frames then costs one system call per 64 KiB.
    auto whole = [](const asio::error_code& ec, std::size_t) -> std::size_t { return ec ? 0 : kMaxWriteCall; };
    asio::async_write(std::get<Socket>(stream_), std::move(buffers), whole, std::forward<Handler>(handler));
  }

  // Stops sending (after close_notify on TLS); reading goes on until the peer ends.
  void shutdownSend() {
    if (auto* t = std::get_if<TlsStream>(&stream_)) return t->shutdownSend();
    asio::error_code ignored;
    socket().shutdown(Socket::shutdown_send, ignored);
  }
  void close() {
    asio::error_code ignored;
    socket().close(ignored);
  }

  // "address:port" of the other end, or "unknown" once the socket is closed;
  // the caller a trusted relay named, once told.
  std::string peer() {
    if (!relayedPeer_.empty()) return relayedPeer_;
    asio::error_code ec;
    auto ep = socket().remote_endpoint(ec);
    if (ec) return "unknown";
    return ep.address().to_string() + ":" + std::to_string(ep.port());
  }
  void setRelayedPeer(std::string peer) { relayedPeer_ = std::move(peer); }

 private:
  std::variant<Socket, TlsStream> stream_;
  std::string relayedPeer_;
};

}  // namespace dm::net

#endif
