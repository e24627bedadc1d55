#include "net/tls_stream.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <openssl/err.h>

#include "net/session.h"
#include "net/tls.h"

namespace dm::net {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;
using Socket = asio::ip::tcp::socket;

Bytes pattern(std::size_t size, unsigned seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return b;
}

std::size_t waitingBytes(Socket& s) {
  int n = 0;
  ::ioctl(s.native_handle(), FIONREAD, &n);
  return static_cast<std::size_t>(n);
}

// Both ends of TLS links on loopback, driven by one io_context on the test's thread.
class TlsStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("dm-tls-stream-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::string error;
    const std::string key = (dir_ / "k").string(), cert = (dir_ / "c").string();
    ASSERT_TRUE(createSelfSignedCertificate(key, cert, "test-host", error)) << error;
    serverContext_ = makeServerTlsContext(cert, key, error);
    ASSERT_TRUE(serverContext_) << error;
    clientContext_ = makeClientTlsContext();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs handlers until `done` holds; fails after a generous wait instead of hanging.
  void runUntil(const std::function<bool()>& done, const std::function<void()>& between = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    io_.restart();
    while (!done()) {
      if (between) between();
      io_.run_one_for(between ? 2ms : 100ms);
      if (std::chrono::steady_clock::now() > deadline) return ADD_FAILURE() << "nothing more happened";
    }
  }

  // A connected pair of sockets; with `buffer`, small socket buffers on both
  // sides, so that writes stop part-way and wait for the reader.
  std::pair<Socket, Socket> sockets(int buffer = 0) {
    asio::ip::tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    Socket a(io_), b(io_);
    a.connect(acceptor.local_endpoint());
    acceptor.accept(b);
    a.set_option(asio::ip::tcp::no_delay(true));
    b.set_option(asio::ip::tcp::no_delay(true));
    if (buffer > 0) {
      for (Socket* s : {&a, &b}) {
        s->set_option(asio::socket_base::send_buffer_size(buffer));
        s->set_option(asio::socket_base::receive_buffer_size(buffer));
      }
    }
    return {std::move(a), std::move(b)};
  }

  struct Pair {
    std::unique_ptr<TlsStream> client, server;
  };
  Pair handshaken(int buffer = 0) {
    auto [a, b] = sockets(buffer);
    Pair p{std::make_unique<TlsStream>(std::move(a), clientContext_->native_handle(), TlsRole::Client,
                                       TlsReadBuffer::Large),
           std::make_unique<TlsStream>(std::move(b), serverContext_->native_handle(), TlsRole::Server)};
    int done = 0;
    asio::error_code clientError, serverError;
    p.client->asyncHandshake([&](const asio::error_code& ec) { clientError = ec, ++done; });
    p.server->asyncHandshake([&](const asio::error_code& ec) { serverError = ec, ++done; });
    runUntil([&] { return done == 2; });
    EXPECT_FALSE(clientError) << clientError.message();
    EXPECT_FALSE(serverError) << serverError.message();
    return p;
  }

  // Reads into pieces of the given sizes in turn until `size` bytes or an error.
  Bytes readAll(TlsStream& from, std::size_t size, const std::vector<std::size_t>& pieces, asio::error_code& error) {
    Bytes got;
    std::size_t turn = 0;
    bool reading = false;
    Bytes piece;
    std::function<void()> next = [&] {
      piece.resize(pieces[turn++ % pieces.size()]);
      reading = true;
      from.asyncReadSome(asio::buffer(piece), [&](const asio::error_code& ec, std::size_t n) {
        reading = false;
        error = ec;
        got.insert(got.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
        if (!ec && got.size() < size) next();
      });
    };
    next();
    runUntil([&] { return !reading; });
    return got;
  }

  std::filesystem::path dir_;
  asio::io_context io_;
  std::unique_ptr<asio::ssl::context> serverContext_, clientContext_;
};

// Gathered writes of pieces around the record size, read back in pieces of
// other sizes; with small socket buffers both sides stop part-way many times.
TEST_F(TlsStreamTest, ABurstArrivesWholeThroughPartialWritesAndReads) {
  struct Case {
    const char* name;
    int socketBuffer;
    bool fromServer;
    std::vector<std::size_t> writes, reads;
  };
  const Case cases[] = {
      {"small socket buffers, client to host",
       16384,
       false,
       {1, 16383, 16384, 16385, 70000, 300000},
       {1, 7, 5000, 16384, 100000}},
      {"small socket buffers, host to client", 16384, true, {5, 65536, 1, 65541, 200000}, {3, 16385, 65541, 262144}},
      {"default buffers, one large write", 0, true, {3 * 1024 * 1024}, {1 << 20}},
      {"small socket buffers, a slow reader", 16384, true, {100000, 70001}, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = handshaken(c.socketBuffer);
    TlsStream& writer = c.fromServer ? *p.server : *p.client;
    TlsStream& reader = c.fromServer ? *p.client : *p.server;
    std::vector<Bytes> pieces;
    std::vector<asio::const_buffer> buffers;
    Bytes sent;
    for (std::size_t size : c.writes) {
      pieces.push_back(pattern(size, static_cast<unsigned>(pieces.size())));
      sent.insert(sent.end(), pieces.back().begin(), pieces.back().end());
    }
    for (const Bytes& piece : pieces) buffers.emplace_back(asio::buffer(piece));
    asio::error_code writeError;
    std::size_t written = 0;
    writer.asyncWrite(buffers, [&](const asio::error_code& ec, std::size_t n) { writeError = ec, written = n; });
    asio::error_code readError;
    Bytes got = readAll(reader, sent.size(), c.reads, readError);
    runUntil([&] { return written > 0 || writeError; });
    EXPECT_FALSE(readError) << readError.message();
    EXPECT_FALSE(writeError) << writeError.message();
    EXPECT_EQ(written, sent.size());
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "the bytes read differ from the bytes written";
  }
}

// Records that have all arrived come out of one read, not one record per read.
TEST_F(TlsStreamTest, OneReadTakesEveryRecordThatHasArrived) {
  Pair p = handshaken();
  const Bytes sent = pattern(3 * 16384, 1);
  bool written = false;
  p.server->asyncWrite({asio::buffer(sent)}, [&](const asio::error_code&, std::size_t) { written = true; });
  constexpr std::size_t kRecordOverhead = 5 + 1 + 16;  // header, content type, tag
  runUntil([&] { return written && waitingBytes(p.client->socket()) >= sent.size() + 3 * kRecordOverhead; });
  Bytes into(1 << 20);
  std::size_t got = 0;
  p.client->asyncReadSome(asio::buffer(into), [&](const asio::error_code&, std::size_t n) { got = n; });
  runUntil([&] { return got > 0; });
  EXPECT_EQ(got, sent.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), into.begin()));
}

TEST_F(TlsStreamTest, AHandlerNeverRunsInsideTheCallThatStartedIt) {
  Pair p = handshaken();
  const Bytes sent = pattern(100, 2);
  bool returned = false, ranBeforeReturn = false;
  p.server->asyncWrite({asio::buffer(sent)},
                       [&](const asio::error_code&, std::size_t) { ranBeforeReturn = !returned; });
  returned = true;
  runUntil([&] { return waitingBytes(p.client->socket()) > 0; });
  returned = false;
  Bytes into(1000);
  std::size_t got = 0;
  p.client->asyncReadSome(asio::buffer(into), [&](const asio::error_code&, std::size_t n) {
    got = n;
    ranBeforeReturn = ranBeforeReturn || !returned;
  });
  returned = true;
  runUntil([&] { return got > 0; });
  EXPECT_FALSE(ranBeforeReturn);
  EXPECT_EQ(got, sent.size());
}

// A process that writes to a caller who has gone gets an error, not SIGPIPE.
TEST_F(TlsStreamTest, AWriteToAPeerThatHasGoneFailsWithAnError) {
  Pair p = handshaken();
  p.client->socket().set_option(asio::socket_base::linger(true, 0));
  p.client->socket().close();
  const Bytes sent = pattern(4 * 1024 * 1024, 5);
  asio::error_code error;
  bool done = false;
  p.server->asyncWrite({asio::buffer(sent)}, [&](const asio::error_code& ec, std::size_t) { error = ec, done = true; });
  runUntil([&] { return done; });
  EXPECT_TRUE(error == asio::error::connection_reset || error == asio::error::broken_pipe) << error.message();
}

// The bounds of a session hold on a TLS link too: a caller that takes nothing
// is dropped by the write timeout, or by the output bound once a write has
// stalled with bytes still queued behind it.
TEST_F(TlsStreamTest, ACallerThatDoesNotReadIsDroppedByTheSessionsBounds) {
  struct Case {
    const char* name;
    std::chrono::milliseconds writeTimeout;
    std::size_t outputLimit;
    CloseCause cause;
    const char* reason;
  };
  const Case cases[] = {
      {"write timeout", 300ms, SIZE_MAX, CloseCause::Timeout, "a write did not complete within 300 ms"},
      {"output bound", 60000ms, 1 << 20, CloseCause::Backlog,
       "more than 1048576 bytes of output queued: the other side does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = handshaken(16384);
    auto session = Session::create(Link(std::move(*p.server)));
    std::optional<CloseInfo> closed;
    session->setWriteTimeout(c.writeTimeout);
    session->setOutputLimit(c.outputLimit);
    session->start({nullptr, [&](const CloseInfo& info) { closed = info; }, nullptr});
    const Bytes chunk = pattern(kFileChunkSize, 6);
    // More than the socket buffers hold, but within the bound: the write stalls.
    for (int i = 0; i < 8; ++i) session->send(FileChunk{chunk});
    for (auto until = std::chrono::steady_clock::now() + 200ms; std::chrono::steady_clock::now() < until;) {
      io_.run_one_for(10ms);
    }
    ASSERT_FALSE(closed && c.cause == CloseCause::Backlog) << closed->reason;
    // Then beyond the bound, while the stalled write still holds its bytes.
    for (int i = 0; i < 10 && !closed; ++i) session->send(FileChunk{chunk});
    runUntil([&] { return closed.has_value(); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->cause, c.cause);
    EXPECT_EQ(closed->reason, c.reason);
  }
}

// A peer of our own making that can cut its records short: OpenSSL through
// memory buffers, over a plain non-blocking socket.
class CuttingPeer {
 public:
  CuttingPeer(Socket socket, SSL_CTX* context) : socket_(std::move(socket)), ssl_(SSL_new(context)) {
    socket_.non_blocking(true);
    BIO* in = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl_, in, out_);
    SSL_set_connect_state(ssl_);
  }
  ~CuttingPeer() { SSL_free(ssl_); }

  // One step of the handshake: what has arrived in, what is ready out.
  bool handshakeStep() {
    unsigned char buffer[16384];
    asio::error_code ec;
    std::size_t n = socket_.read_some(asio::buffer(buffer), ec);
    if (n > 0) BIO_write(SSL_get_rbio(ssl_), buffer, static_cast<int>(n));
    bool done = SSL_do_handshake(ssl_) == 1;
    sendAll(pending(SIZE_MAX));
    return done;
  }
  // The records of `bytes`, as they would go out.
  Bytes records(const Bytes& bytes) {
    SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    return pending(SIZE_MAX);
  }
  Bytes closeNotify() {
    SSL_shutdown(ssl_);
    return pending(SIZE_MAX);
  }
  void sendAll(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  void endTcp() { socket_.shutdown(Socket::shutdown_send); }

 private:
  Bytes pending(std::size_t most) {
    Bytes b(std::min<std::size_t>(most, BIO_ctrl_pending(out_)));
    if (!b.empty()) BIO_read(out_, b.data(), static_cast<int>(b.size()));
    return b;
  }

  Socket socket_;
  SSL* ssl_;
  BIO* out_;
};

// What a read reports when the peer ends: the whole records before the end
// arrive first, then the end itself, named as a clean end only after close_notify.
TEST_F(TlsStreamTest, TheEndOfTheStreamIsNamedAfterTheBytesBeforeIt) {
  enum class End { CloseNotify, AfterAWholeRecord, InTheMiddleOfARecord };
  struct Case {
    const char* name;
    End end;
    asio::error_code expected;
  };
  const Case cases[] = {
      {"close_notify, then the TCP end", End::CloseNotify, asio::error::eof},
      {"the TCP end after a whole record", End::AfterAWholeRecord, asio::ssl::error::stream_truncated},
      {"the TCP end in the middle of a record", End::InTheMiddleOfARecord, asio::ssl::error::stream_truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [a, b] = sockets();
    CuttingPeer peer(std::move(a), clientContext_->native_handle());
    TlsStream host(std::move(b), serverContext_->native_handle(), TlsRole::Server);
    bool hostDone = false, peerDone = false;
    host.asyncHandshake([&](const asio::error_code& ec) {
      EXPECT_FALSE(ec) << ec.message();
      hostDone = true;
    });
    runUntil([&] { return hostDone && peerDone; }, [&] { peerDone = peerDone || peer.handshakeStep(); });

    const Bytes whole = pattern(20000, 3), cut = pattern(9000, 4);
    Bytes wire = peer.records(whole);
    if (c.end == End::CloseNotify) {
      Bytes notify = peer.closeNotify();
      wire.insert(wire.end(), notify.begin(), notify.end());
    } else if (c.end == End::InTheMiddleOfARecord) {
      Bytes next = peer.records(cut);
      wire.insert(wire.end(), next.begin(), next.begin() + static_cast<std::ptrdiff_t>(next.size() / 2));
    }
    peer.sendAll(wire);
    peer.endTcp();

    asio::error_code error;
    Bytes got = readAll(host, SIZE_MAX, {4096, 65536}, error);
    EXPECT_EQ(error, c.expected) << error.message();
    EXPECT_TRUE(got == whole) << got.size() << " bytes read of the " << whole.size() << " in whole records";
  }
}

}  // namespace
}  // namespace dm::net
