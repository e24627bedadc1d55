// TLS straight on a TCP socket: OpenSSL reads and writes the non-blocking
// descriptor itself and the io_context only waits until it is ready again.
// A read takes every record already received (one recv() fills a large read
// buffer with many records), a write hands OpenSSL whole frames, so a delivery
// costs a few system calls and loop turns per 64 KiB instead of several per
// 16 KiB record.
//
// [io-thread] Every member is called on the thread that runs the socket's
// io_context, and every handler runs there, never from inside the call that
// started it. One handshake, then at most one read and one write in flight at
// a time, as on a socket. Moving is allowed only while nothing is in flight.
#ifndef DM_NET_TLS_STREAM_H
#define DM_NET_TLS_STREAM_H

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <openssl/ssl.h>
#include <asio.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/error.hpp>

namespace dm::net {

enum class TlsRole { Client, Server };

// How much received ciphertext one recv() may take in. The terminal's single
// link receives whole deliveries; the host keeps OpenSSL's one-record size for
// each of its many callers.
enum class TlsReadBuffer { OneRecord, Large };

class TlsStream {
 public:
  using Socket = asio::ip::tcp::socket;
  using Handler = std::function<void(const asio::error_code&, std::size_t)>;
  using HandshakeHandler = std::function<void(const asio::error_code&)>;

  TlsStream(Socket socket, SSL_CTX* context, TlsRole role, TlsReadBuffer readBuffer = TlsReadBuffer::OneRecord);
  TlsStream(TlsStream&& other) noexcept;
  TlsStream& operator=(TlsStream&&) = delete;
  ~TlsStream();

  Socket& socket() { return socket_; }
  // nullptr once moved from.
  SSL* ssl();

  void asyncHandshake(HandshakeHandler handler);
  // Completes with at least one byte, or an error: asio::error::eof after the
  // peer's close_notify, asio::ssl::error::stream_truncated when the TCP
  // stream ends without one (also in the middle of a record).
  void asyncReadSome(asio::mutable_buffer into, Handler handler);
  // Completes once every byte is written, or with the first error.
  void asyncWrite(std::vector<asio::const_buffer> buffers, Handler handler);

  // Sends close_notify if the socket takes it now, then ends the TCP send side.
  void shutdownSend();

  struct Core;

 private:
  Socket socket_;
  // What waits in flight need: they outlive a stream destroyed under them.
  std::shared_ptr<Core> core_;
};

}  // namespace dm::net

#endif
