// One connected byte stream, plain TCP or TLS over TCP, with the few operations
// a session needs. The choice is made once, when the link is set up.
#ifndef DM_NET_LINK_H
#define DM_NET_LINK_H

#include <string>
#include <utility>
#include <variant>

#include <asio.hpp>
#include <asio/ssl.hpp>

namespace dm::net {

enum class Transport { Plain, Tls };

class Link {
 public:
  using Socket = asio::ip::tcp::socket;
  using TlsStream = asio::ssl::stream<Socket>;

  explicit Link(Socket socket) : stream_(std::move(socket)) {}
  explicit Link(TlsStream stream) : stream_(std::move(stream)) {}

  Transport transport() const { return std::holds_alternative<Socket>(stream_) ? Transport::Plain : Transport::Tls; }
  Socket& socket() {
    if (auto* s = std::get_if<Socket>(&stream_)) return *s;
    return std::get<TlsStream>(stream_).next_layer();
  }
  // The SSL object of a TLS link, nullptr for a plain one.
  SSL* ssl() {
    auto* t = std::get_if<TlsStream>(&stream_);
    return t ? t->native_handle() : nullptr;
  }

  template <typename Buffers, typename Handler>
  void asyncReadSome(const Buffers& buffers, Handler&& handler) {
    std::visit([&](auto& s) { s.async_read_some(buffers, std::forward<Handler>(handler)); }, stream_);
  }
  template <typename Buffers, typename Handler>
  void asyncWrite(const Buffers& buffers, Handler&& handler) {
    std::visit([&](auto& s) { asio::async_write(s, buffers, std::forward<Handler>(handler)); }, stream_);
  }

  // Stops sending; for TLS the close is left to close(), as a peer that reads
  // a TCP end of stream has everything it needs.
  void shutdownSend() {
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
