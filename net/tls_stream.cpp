#include "net/tls_stream.h"

#include <sys/socket.h>
#include <cerrno>
#include <utility>

#include <openssl/err.h>
#include <asio/ssl/error.hpp>

namespace dm::net {

namespace {

// Enough for a burst of full records per recv(); the terminal has one link.
constexpr std::size_t kLargeReadBuffer = 256 * 1024;
// Records are gathered into sends of about this size: on loopback, sending
// a delivery one 16 KiB record at a time took about twice as long as in 64 KiB sends.
constexpr std::size_t kSendBatch = 64 * 1024;
// A link keeps this much room for outgoing records between writes.
constexpr std::size_t kKeptSendRoom = 4 * 1024;

enum class Started { Here, Earlier };  // whether a handler may run now or must be posted

}  // namespace

struct TlsStream::Core : std::enable_shared_from_this<Core> {
  Socket* socket = nullptr;  // the stream's; null once the stream is gone
  SSL* ssl = nullptr;
  bool peerEnded = false;             // recv() saw the end of the TCP stream
  int lastErrno = 0;                  // of the last failed send()/recv()
  std::vector<unsigned char> unsent;  // records OpenSSL has written, not yet sent
  std::size_t sentOfUnsent = 0;

  asio::error_code readError;  // met after bytes that went out first; the next read gets it
  std::vector<asio::const_buffer> writeBuffers;
  std::size_t writeIndex = 0, writeOffset = 0, writeDone = 0;

  ~Core() { SSL_free(ssl); }

  int fd() const { return socket && socket->is_open() ? socket->native_handle() : -1; }

  // Sends what it can of the gathered records; true once none are left.
  bool sendUnsent() {
    while (sentOfUnsent < unsent.size()) {
      ssize_t n = ::send(fd(), unsent.data() + sentOfUnsent, unsent.size() - sentOfUnsent, MSG_NOSIGNAL);
      if (n >= 0) {
        sentOfUnsent += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) lastErrno = errno;
      return false;
    }
    unsent.clear();
    sentOfUnsent = 0;
    return true;
  }

  // The step's error from OpenSSL's answer `result`, as asio's own TLS stream names them.
  asio::error_code errorOf(int result) {
    int kind = SSL_get_error(ssl, result);
    unsigned long queued = ERR_get_error();
    if (kind == SSL_ERROR_ZERO_RETURN) return asio::error::eof;
    if (kind == SSL_ERROR_SSL && ERR_GET_REASON(queued) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
      return asio::ssl::error::stream_truncated;
    }
    if (kind == SSL_ERROR_SSL || (kind == SSL_ERROR_SYSCALL && queued != 0)) {
      return {static_cast<int>(queued), asio::error::get_ssl_category()};
    }
    if (lastErrno != 0) return {lastErrno, asio::error::get_system_category()};
    if (peerEnded) return asio::ssl::error::stream_truncated;
    return asio::ssl::error::unspecified_system_error;
  }

  void clearErrors() {
    ERR_clear_error();
    lastErrno = 0;
  }

  // Runs `resume(error)` once the socket is ready for what OpenSSL wants. The
  // handler waiting in `resume` is held by the wait alone, never by the core,
  // so a loop that ends with waits pending frees their owners too.
  template <typename Resume>
  void wait(int sslError, Resume resume) {
    if (!socket || !socket->is_open()) return resume(asio::error::operation_aborted);
    auto kind = sslError == SSL_ERROR_WANT_WRITE ? Socket::wait_write : Socket::wait_read;
    socket->async_wait(kind, [self = shared_from_this(),
                              resume = std::move(resume)](const asio::error_code& ec) mutable { resume(ec); });
  }

  void handshakeStep(HandshakeHandler handler, Started started) {
    clearErrors();
    int r = SSL_do_handshake(ssl);
    if (r == 1) return complete(started, [handler] { handler({}); });
    if (isWant(r)) {
      return wait(SSL_get_error(ssl, r), [this, handler](const asio::error_code& ec) {
        if (ec) return handler(ec);
        handshakeStep(handler, Started::Earlier);
      });
    }
    complete(started, [handler, ec = errorOf(r)] { handler(ec); });
  }

  // Takes records until the buffer is full or nothing more has arrived.
  void readStep(asio::mutable_buffer into, Handler handler, Started started) {
    auto* at = static_cast<unsigned char*>(into.data());
    std::size_t done = 0;
    while (done < into.size()) {
      clearErrors();
      std::size_t n = 0;
      int r = SSL_read_ex(ssl, at + done, into.size() - done, &n);
      if (r == 1) {
        done += n;
        continue;
      }
      if (isWant(r) && done == 0) {
        return wait(SSL_get_error(ssl, r), [this, into, handler](const asio::error_code& ec) {
          if (ec) return handler(ec, 0);
          readStep(into, handler, Started::Earlier);
        });
      }
      if (!isWant(r)) readError = errorOf(r);
      break;
    }
    asio::error_code ec = done > 0 ? asio::error_code() : std::exchange(readError, {});
    complete(started, [handler, ec, done] { handler(ec, done); });
  }

  void writeStep(Handler handler, Started started) {
    while (writeIndex < writeBuffers.size()) {
      const asio::const_buffer& b = writeBuffers[writeIndex];
      if (writeOffset == b.size()) {
        ++writeIndex, writeOffset = 0;
        continue;
      }
      clearErrors();
      std::size_t n = 0;
      int r = SSL_write_ex(ssl, static_cast<const unsigned char*>(b.data()) + writeOffset, b.size() - writeOffset, &n);
      if (r == 1) {
        writeOffset += n, writeDone += n;
        continue;
      }
      if (isWant(r)) return waitToWrite(SSL_get_error(ssl, r), std::move(handler));
      return finishWrite(std::move(handler), errorOf(r), started);
    }
    clearErrors();
    if (sendUnsent()) return finishWrite(std::move(handler), {}, started);
    if (lastErrno == 0) return waitToWrite(SSL_ERROR_WANT_WRITE, std::move(handler));
    finishWrite(std::move(handler), {lastErrno, asio::error::get_system_category()}, started);
  }

  void waitToWrite(int sslError, Handler handler) {
    wait(sslError, [this, handler](const asio::error_code& ec) {
      if (ec) return finishWrite(handler, ec, Started::Earlier);
      writeStep(handler, Started::Earlier);
    });
  }

  bool isWant(int result) const {
    int kind = SSL_get_error(ssl, result);
    return kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE;
  }

  void finishWrite(Handler handler, const asio::error_code& ec, Started started) {
    std::size_t n = std::exchange(writeDone, 0);
    writeBuffers.clear();
    if (unsent.empty() && unsent.capacity() > kKeptSendRoom) std::vector<unsigned char>().swap(unsent);
    writeIndex = writeOffset = 0;
    complete(started, [handler, ec, n] { handler(ec, n); });
  }

  template <typename Call>
  void complete(Started started, Call call) {
    if (started == Started::Earlier) return call();
    asio::post(socket->get_executor(), std::move(call));
  }
};

namespace {

using Core = TlsStream::Core;

Core& coreOf(BIO* bio) { return *static_cast<Core*>(BIO_get_data(bio)); }

// OpenSSL's socket BIO sends each record with its own write(), which also
// raises SIGPIPE on a closed peer; this one gathers records into larger sends
// (flushed at the end of each write and whenever OpenSSL flushes, as after a
// handshake message or an alert), sends with MSG_NOSIGNAL and notes errno.
int bioWrite(BIO* bio, const char* data, int length) {
  Core& core = coreOf(bio);
  BIO_clear_retry_flags(bio);
  if (core.unsent.size() >= kSendBatch && !core.sendUnsent()) {
    if (core.lastErrno != 0) return -1;
    BIO_set_retry_write(bio);
    return -1;
  }
  core.unsent.insert(core.unsent.end(), data, data + length);
  if (core.unsent.size() >= kSendBatch) core.sendUnsent();
  return length;
}

int bioRead(BIO* bio, char* into, int length) {
  Core& core = coreOf(bio);
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::recv(core.fd(), into, static_cast<std::size_t>(length), 0);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) {
      core.peerEnded = true;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      BIO_set_retry_read(bio);
    } else {
      core.lastErrno = errno;
    }
    return -1;
  }
}

long bioControl(BIO* bio, int command, long, void*) {
  if (command == BIO_CTRL_FLUSH) {
    BIO_clear_retry_flags(bio);
    Core& core = coreOf(bio);
    if (core.sendUnsent()) return 1;
    if (core.lastErrno == 0) BIO_set_retry_write(bio);
    return 0;
  }
  if (command == BIO_CTRL_EOF) return coreOf(bio).peerEnded ? 1 : 0;
  return 0;
}

int bioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* socketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "drawmaster socket");
    BIO_meth_set_write(m, bioWrite);
    BIO_meth_set_read(m, bioRead);
    BIO_meth_set_ctrl(m, bioControl);
    BIO_meth_set_create(m, bioCreate);
    return m;
  }();
  return method;
}

}  // namespace

TlsStream::TlsStream(Socket socket, SSL_CTX* context, TlsRole role, TlsReadBuffer readBuffer)
    : socket_(std::move(socket)), core_(std::make_shared<Core>()) {
  core_->socket = &socket_;
  asio::error_code ignored;
  socket_.non_blocking(true, ignored);
  SSL* ssl = SSL_new(context);
  if (!ssl) throw std::bad_alloc();
  core_->ssl = ssl;
  BIO* bio = BIO_new(socketMethod());
  if (!bio) throw std::bad_alloc();
  BIO_set_data(bio, core_.get());
  SSL_set_bio(ssl, bio, bio);
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // Read-ahead: one recv() takes every record that has arrived, not a header then a body.
  SSL_set_read_ahead(ssl, 1);
  if (readBuffer == TlsReadBuffer::Large) SSL_set_default_read_buffer_len(ssl, kLargeReadBuffer);
  if (role == TlsRole::Client) {
    SSL_set_connect_state(ssl);
  } else {
    SSL_set_accept_state(ssl);
  }
}

TlsStream::TlsStream(TlsStream&& other) noexcept : socket_(std::move(other.socket_)), core_(std::move(other.core_)) {
  if (core_) core_->socket = &socket_;
}

TlsStream::~TlsStream() {
  if (core_) core_->socket = nullptr;
}

SSL* TlsStream::ssl() { return core_ ? core_->ssl : nullptr; }

void TlsStream::asyncHandshake(HandshakeHandler handler) {
  if (!socket_.is_open()) {
    return core_->complete(Started::Here, [handler] { handler(asio::error::bad_descriptor); });
  }
  core_->handshakeStep(std::move(handler), Started::Here);
}

void TlsStream::asyncReadSome(asio::mutable_buffer into, Handler handler) {
  asio::error_code early = socket_.is_open() ? std::exchange(core_->readError, {}) : asio::error::bad_descriptor;
  if (early) return core_->complete(Started::Here, [handler, early] { handler(early, 0); });
  core_->readStep(into, std::move(handler), Started::Here);
}

void TlsStream::asyncWrite(std::vector<asio::const_buffer> buffers, Handler handler) {
  core_->writeBuffers = std::move(buffers);
  if (!socket_.is_open()) return core_->finishWrite(std::move(handler), asio::error::bad_descriptor, Started::Here);
  core_->writeStep(std::move(handler), Started::Here);
}

void TlsStream::shutdownSend() {
  if (socket_.is_open()) {
    core_->clearErrors();
    SSL_shutdown(core_->ssl);
  }
  asio::error_code ignored;
  socket_.shutdown(Socket::shutdown_send, ignored);
}

}  // namespace dm::net
