/*
 * Runs the listener, sessions and connector over real loopback sockets. EchoHost serves on a
 * thread of its own, Client wraps a Connector, and RawClient sends bytes a Connector would not;
 * what happens on those threads reaches the test through EventQueues, whose pop() waits for a
 * limited time. The two Session tests on the input buffer and on batches have no host thread and
 * turn the io_context by hand, so they can look at a session between its steps. The TLS tests
 * share a fixture that makes a fresh certificate for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "net/connector.h"
#include "net/listener.h"
#include "net/session.h"
#include "net/tls.h"
#include "tests/net/event_queue.h"
#include "tests/net/raw_client.h"

namespace dm::net {
namespace {

using namespace std::chrono_literals;
using test::EventQueue;
using test::RawClient;

// A timeout of zero is never set on the session. The frame limit is small, so that a header
// announcing 1025 bytes is already too large.
struct EchoHostOptions {
  PlainPolicy plain = PlainPolicy::LoopbackOnly;
  // Not owned, so it has to outlive the host; null means a host without a certificate.
  asio::ssl::context* tls = nullptr;
  std::chrono::milliseconds helloTimeout{0};
  std::chrono::milliseconds idleTimeout{0};
  std::size_t maxFrameBody = 1024;
};

// Answers Hello, echoes PlugData, and reports why each session closed.
class EchoHost {
 public:
  explicit EchoHost(EchoHostOptions o = {}) : options_(o) {
    ListenerOptions lo;
    // Port 0 lets the system pick a free port, which port() reads back, so tests running side by
    // side do not collide.
    lo.endpoint = {asio::ip::make_address("127.0.0.1"), 0};
    lo.tls = o.tls;
    lo.plain = o.plain;
    listener_ = Listener::open(io_, lo,
                               {[this](Link link, std::shared_ptr<Admission>) { accept(std::move(link)); },
                                [this](const std::string&, const std::string& why) { refused.push(why); }, nullptr});
    // The listener is open and started before the thread exists, so port() is valid once the
    // constructor returns and a client may connect at once.
    listener_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~EchoHost() {
    // The sessions are used on the host's thread, so they are stopped there as well and not from
    // the thread of the test.
    asio::post(io_, [this] {
      listener_->close();
      for (auto& s : sessions_) s->stop("host ends");
    });
    // After the post, so that the closing work is still run. While the guard is held run() does
    // not return, and join() would wait forever.
    work_.reset();
    thread_.join();
  }

  std::uint16_t port() const { return listener_->localEndpoint().port(); }

  // Filled on the host's thread and emptied by the test. They are declared before the sessions and
  // the listener, and so outlive them.
  EventQueue<CloseInfo> closed;
  EventQueue<std::string> refused;
  EventQueue<Message> received;

 private:
  void accept(Link link) {
    auto s = Session::create(std::move(link), options_.maxFrameBody);
    sessions_.push_back(s);
    // The handler is kept by the session itself. A shared pointer in it would make the session own
    // itself and never be freed; sessions_ holds the owning pointer until the host is gone.
    std::weak_ptr<Session> weak = s;
    // Set before start(), so it covers a caller that sends nothing. A Fixed limit is not put off
    // by arriving frames: even after Hello has been answered, the session still ends when it runs
    // out.
    if (options_.helloTimeout.count()) {
      s->setInputTimeout(options_.helloTimeout, InputTimeout::Fixed, ErrorCode::LoginTimeout,
                         "no login within the time allowed");
    }
    s->start({[this, weak](Message&& m) {
                auto s = weak.lock();
                if (auto* h = std::get_if<Hello>(&m)) {
                  // A refused Hello gets an Error in place of the host's Hello, and returns before
                  // it is put in received.
                  if (auto problem = helloProblem(*h)) {
                    return s->fail(ErrorCode::IncompatibleVersion, *problem);
                  }
                  s->send(Hello{kProtocolVersion, "echo-host"});
                  // Begins once Hello is answered; each frame that arrives starts the wait again.
                  if (options_.idleTimeout.count()) {
                    s->setInputTimeout(options_.idleTimeout, InputTimeout::ResetOnFrame, ErrorCode::IdleTimeout,
                                       "idle too long");
                  }
                }
                // The echo has to come before the push, which moves the message away.
                if (std::holds_alternative<PlugData>(m)) s->send(m);
                received.push(std::move(m));
              },
              [this](const CloseInfo& c) { closed.push(c); }, nullptr});
  }

  EchoHostOptions options_;
  // The order of these members counts: the work guard is made from io_, and the listener and
  // sessions, declared after it, are destroyed before it.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  std::shared_ptr<Listener> listener_;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::thread thread_;
};

// A connector whose events land in a queue.
struct Client {
  explicit Client(ConnectOptions o) : connector(std::move(o), [this](LinkEvent&& e) { events.push(std::move(e)); }) {}
  // Declared ahead of the connector, whose handler pushes into it, so the queue is there first and
  // goes last.
  EventQueue<LinkEvent> events;
  Connector connector;

  // A wait that runs out records a failure and still returns a LinkDown, so callers need no check
  // of their own and the loop in nextDown() comes to an end.
  LinkEvent next() {
    auto e = events.pop();
    if (!e) ADD_FAILURE() << "no event within the wait";
    return e ? std::move(*e) : LinkEvent{LinkDown{"(no event)"}};
  }
  // Skips whatever comes before the link ends, such as LinkUp or messages.
  std::string nextDown() {
    for (;;) {
      LinkEvent e = next();
      if (auto* d = std::get_if<LinkDown>(&e)) return d->reason;
    }
  }
};

ConnectOptions loopback(std::uint16_t port) {
  ConnectOptions o;
  o.host = "127.0.0.1";
  o.port = port;
  return o;
}

PlugData plug(std::uint32_t inst, std::vector<std::uint8_t> bytes) { return PlugData{inst, std::move(bytes)}; }

// Takes the very next event for the echo, so LinkUp and any earlier message must have been taken
// off the queue. The fatal checks leave this helper, not the test that called it.
void expectEcho(Client& c, std::uint32_t inst) {
  c.connector.send(plug(inst, {1, 2, 3}));
  LinkEvent e = c.next();
  auto* m = std::get_if<Message>(&e);
  ASSERT_TRUE(m);
  auto* p = std::get_if<PlugData>(m);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->instance, inst);
  EXPECT_EQ(p->message, (Bytes{1, 2, 3}));
}

TEST(Connector, PlainLoopbackLinkCarriesFramesBothWays) {
  EchoHost host;
  Client c(loopback(host.port()));
  LinkEvent up = c.next();
  ASSERT_TRUE(std::holds_alternative<LinkUp>(up));
  // The name comes from the host's Hello, so the link is reported up after that answer and not
  // merely after the TCP connection.
  EXPECT_EQ(std::get<LinkUp>(up).hostProgram, "echo-host");
  EXPECT_FALSE(std::get<LinkUp>(up).tls);
  expectEcho(c, 5);
}

TEST(Connector, RefusedConnectionSaysSo) {
  // The system hands out a port, and leaving the scope closes the acceptor again, so the number is
  // known and nobody listens on it.
  std::uint16_t port;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
    port = a.local_endpoint().port();
  }
  Client c(loopback(port));
  std::string reason = c.nextDown();
  EXPECT_EQ(reason, "connection refused by 127.0.0.1:" + std::to_string(port) + ": is the host running?");
}

// A host that takes the connection but never says Hello.
TEST(Connector, SilentHostTimesOutWithAReason) {
  asio::io_context io;
  // It listens but accept is never called. The system still completes the connection from its
  // backlog, so the connector gets through and then waits in vain for Hello.
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::uint16_t port = silent.local_endpoint().port();
  ConnectOptions o = loopback(port);
  o.connectTimeout = 200ms;
  Client c(o);
  EXPECT_EQ(c.nextDown(), "no answer from 127.0.0.1:" + std::to_string(port) + " within 200 ms");
}

TEST(Connector, CloseSendsWhatIsQueuedFirst) {
  EchoHost host;
  {
    Client c(loopback(host.port()));
    ASSERT_TRUE(std::holds_alternative<LinkUp>(c.next()));
    // Nothing waits between send and close, so the frame may still be queued when the close is
    // asked for.
    c.connector.send(plug(9, {7}));
    c.connector.close();
    EXPECT_EQ(c.nextDown(), "closed");
  }
  bool sawPlug = false;
  // The Hello comes out of the queue first. If the PlugData never arrives, pop() gives up and the
  // fatal check ends the loop.
  while (!sawPlug) {
    auto m = host.received.pop();
    ASSERT_TRUE(m) << "the PlugData sent before close() never arrived";
    sawPlug = std::holds_alternative<PlugData>(*m);
  }
}

// The session of one misbehaving caller ends with a reason; another caller's goes on.
TEST(Session, BadInputClosesOnlyThatCaller) {
  Bytes helloFrame = serializeFrame(encode(Hello{kProtocolVersion, "raw"}));
  // The length bytes 01 04 00 00 are 0x0401, or 1025, one above the host's limit. No body follows,
  // so the refusal has to come from the header alone.
  Bytes oversized = {static_cast<std::uint8_t>(FrameKind::FileChunk), 0x01, 0x04, 0, 0};  // 1025
  Bytes badLogin = serializeFrame(Frame{FrameKind::Login, {7, 0, 0, 0, 0}});
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reasonPart;
  };
  Case cases[] = {
      {"unknown kind", {0x63, 0, 0, 0, 0}, "unknown frame kind 0x63"},
      {"oversized frame", oversized, "exceeds the limit of 1024"},
      {"undecodable body", badLogin, "unknown login method 7"},
  };
  EchoHost host;
  // One caller stays connected through all the cases and has to get its echo after each of them.
  Client good(loopback(host.port()));
  ASSERT_TRUE(std::holds_alternative<LinkUp>(good.next()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      RawClient raw(host.port());
      raw.write(helloFrame);
      // Sent without waiting for an answer, so the replies are read in order afterwards: first the
      // host's Hello, then the Error.
      raw.write(c.bytes);
      auto hello = raw.receive();
      ASSERT_TRUE(hello && std::holds_alternative<Hello>(*hello));
      auto error = raw.receive();
      ASSERT_TRUE(error && std::holds_alternative<Error>(*error));
      EXPECT_EQ(std::get<Error>(*error).code, ErrorCode::Protocol);
      EXPECT_NE(std::get<Error>(*error).text.find(c.reasonPart), std::string::npos);
      EXPECT_TRUE(raw.closedByPeer());
    }
    // The good caller's session is still open, so the entry found here is that of the raw one.
    auto info = host.closed.pop();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cause, CloseCause::BadInput);
    EXPECT_NE(info->reason.find(c.reasonPart), std::string::npos) << info->reason;
    expectEcho(good, 1);
  }
}

// After a large frame, a small one takes the buffer back to its first size,
// unless the link keeps it (the terminal's, for the next file's chunks).
TEST(Session, InputBufferShrinksAfterASmallFrameUnlessKept) {
  const Bytes big = serializeFrame(encode(PlugData{1, Bytes(60000, 7)}));
  const Bytes ping = serializeFrame(encode(Ping{}));
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    // No thread is started here: handlers run inside runUntil, which makes it possible to read the
    // session's state directly.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket peer(io);
    // Connecting before accept() works on a single thread because the listening socket's backlog
    // takes the connection.
    peer.connect(acceptor.local_endpoint());
    auto session = Session::create(Link(acceptor.accept()));
    if (keep) session->keepInputBuffer();
    bool gotBig = false;
    std::optional<std::size_t> afterPing;
    session->start({[&](Message&& m) {
                      if (std::holds_alternative<PlugData>(m)) gotBig = true;
                      // Looked at once the read that brought it is done with.
                      if (std::holds_alternative<Ping>(m))
                        asio::post(io, [&] { afterPing = session->inputCapacity(); });
                    },
                    nullptr, nullptr});
    // Runs one handler at a time and looks at the condition after each. The bound of 500 rounds of
    // at most 10 ms makes a missing frame a failure after about 5 seconds instead of a hang.
    auto runUntil = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 500 && !done(); ++i) io.run_one_for(10ms);
    };
    asio::write(peer, asio::buffer(big));
    runUntil([&] { return gotBig; });
    ASSERT_TRUE(gotBig);
    asio::write(peer, asio::buffer(ping));
    runUntil([&] { return afterPing.has_value(); });
    ASSERT_TRUE(afterPing);
    // The big frame is 60009 bytes: 5 of header, 4 of instance and 60000 of data. A kept buffer
    // still has room for all of it after the Ping.
    if (keep) {
      EXPECT_GE(*afterPing, big.size());
    } else {
      EXPECT_LT(*afterPing, 1024u);
    }
    session->stop();
  }
}

// Frames sent while a batch lives leave in one write when it ends, and a close
// asked for meanwhile still lets them out first.
TEST(Session, ABatchLeavesInOneWriteAndBeforeAClose) {
  struct Case {
    const char* what;
    bool batched, close;
    int writes;  // completed writes that carried the three frames
  };
  const Case cases[] = {
      {"one by one", false, false, 2},  // the first alone, the others gathered behind it
      {"batched", true, false, 1},
      {"batched, then closed", true, true, 1},
  };
  const Bytes ping = serializeFrame(encode(Ping{}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket peer(io);
    peer.connect(acceptor.local_endpoint());
    auto session = Session::create(Link(acceptor.accept()));
    int writes = 0;
    // The third callback runs for each completed write, which is how the test counts them.
    session->start({nullptr, nullptr, [&] { ++writes; }});
    // All three frames are sent from one handler, so no write can complete between them and the
    // counts do not depend on timing.
    asio::post(io, [&] {
      // The batch lives to the end of the handler, so the close below is asked for while it still
      // holds the frames back.
      std::optional<Session::Batch> batch;
      if (c.batched) batch.emplace(*session);
      for (int i = 0; i < 3; ++i) session->sendRaw(ping);
      if (c.close) session->closeAfterSending("done");
    });
    // One byte more than the three frames, 16 for frames of 5. The read that waits for the end of
    // the stream then still has room; into an empty buffer it would complete at once without
    // telling anything.
    Bytes got(3 * ping.size() + 1);
    std::size_t have = 0;
    asio::error_code ended;
    // A std::function, so that the completion handler can start the next read by name. With a
    // close it reads on until an error ends the stream, otherwise it stops once the three frames
    // are in.
    std::function<void()> readMore = [&] {
      peer.async_read_some(asio::buffer(got.data() + have, got.size() - have),
                           [&](const asio::error_code& ec, std::size_t n) {
                             have += n;
                             if (ec)
                               ended = ec;
                             else if (have < 3 * ping.size() || c.close)
                               readMore();
                           });
    };
    readMore();
    for (int i = 0; i < 500 && (have < 3 * ping.size() || (c.close && !ended)); ++i) io.run_one_for(10ms);
    io.run_for(20ms);  // the writes' completions may come after the bytes are read
    EXPECT_EQ(have, 3 * ping.size());
    if (c.close) {
      // The end of stream has to be orderly; a reset could mean that frames were thrown away.
      EXPECT_EQ(ended, asio::error::eof);
    } else {
      EXPECT_EQ(writes, c.writes);
    }
    session->stop();
  }
}

TEST(Session, IncompatibleHelloIsRefusedWithAReason) {
  EchoHost host;
  // A raw client, since the test has to put a version number of its own choice into Hello.
  RawClient raw(host.port());
  Hello h;
  h.version = 9;
  raw.send(h);
  auto error = raw.receive();
  ASSERT_TRUE(error && std::holds_alternative<Error>(*error));
  EXPECT_EQ(std::get<Error>(*error).code, ErrorCode::IncompatibleVersion);
  EXPECT_NE(std::get<Error>(*error).text.find("protocol version 9 is not supported"), std::string::npos);
  EXPECT_TRUE(raw.closedByPeer());
}

TEST(Session, FixedInputTimeoutSendsErrorAndCloses) {
  EchoHost host({.helloTimeout = 150ms});
  Client c(loopback(host.port()));
  // Hello was answered in time and the link came up, yet the limit still strikes, because it is
  // not reset by frames.
  ASSERT_TRUE(std::holds_alternative<LinkUp>(c.next()));
  std::string reason = c.nextDown();
  EXPECT_EQ(reason, "the host says: no login within the time allowed");
  auto info = host.closed.pop();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->cause, CloseCause::Timeout);
}

TEST(Session, KeepAliveHoldsOffTheIdleTimeout) {
  EchoHost host({.idleTimeout = 1000ms});
  ConnectOptions o = loopback(host.port());
  o.keepAlive = 50ms;
  Client c(o);
  ASSERT_TRUE(std::holds_alternative<LinkUp>(c.next()));
  // Two and a half times the idle limit, with a keep-alive every 50 ms. The host echoes PlugData
  // and nothing else, so the next event is still the echo that expectEcho looks for.
  std::this_thread::sleep_for(2500ms);
  expectEcho(c, 2);
}

TEST(Session, IdleTimeoutClosesASilentCaller) {
  EchoHost host({.idleTimeout = 150ms});
  ConnectOptions o = loopback(host.port());
  // Zero turns the keep-alive off, which leaves the link silent after Hello.
  o.keepAlive = 0ms;
  Client c(o);
  ASSERT_TRUE(std::holds_alternative<LinkUp>(c.next()));
  EXPECT_EQ(c.nextDown(), "the host says: idle too long");
}

TEST(Listener, PlainRefusedWhenThePolicySaysSo) {
  EchoHost host({.plain = PlainPolicy::Refuse});
  Client c(loopback(host.port()));
  // Waits for the link to end without judging the text; what counts is the reason the host gives.
  // Under this policy even a loopback caller is turned away.
  c.nextDown();
  auto why = host.refused.pop();
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("only TLS"), std::string::npos) << *why;
}

class TlsLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("dm-net-tls-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use ctx_ without
    // a check.
    ASSERT_TRUE(createSelfSignedCertificate(key(), cert(), "test-host", error)) << error;
    ctx_ = makeServerTlsContext(cert(), key(), error);
    ASSERT_TRUE(ctx_) << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string key() const { return (dir_ / "host.key").string(); }
  std::string cert() const { return (dir_ / "host.crt").string(); }

  std::filesystem::path dir_;
  // Owned by the fixture, so it outlives the EchoHost in the test body, which holds a plain
  // pointer to it.
  std::unique_ptr<asio::ssl::context> ctx_;
};

TEST_F(TlsLink, PinnedFingerprintIsTheCertificateFilesOne) {
  // The private key file must be readable and writable by its owner, with no other permission bit
  // set.
  EXPECT_EQ(std::filesystem::status(key()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EchoHost host({.tls = ctx_.get()});
  ConnectOptions o = loopback(host.port());
  o.transport = TransportChoice::Tls;
  std::string seen;
  // Notes the fingerprint the caller is shown. It is compared after LinkUp has been taken, when
  // the check is over.
  o.checkCertificate = [&](const std::string& fp, std::string&) {
    seen = fp;
    return CertificateVerdict::Accept;
  };
  Client c(o);
  LinkEvent up = c.next();
  ASSERT_TRUE(std::holds_alternative<LinkUp>(up));
  EXPECT_TRUE(std::get<LinkUp>(up).tls);
  EXPECT_EQ(seen, certificateFileFingerprint(cert()));
  EXPECT_EQ(seen.rfind("SHA256:", 0), 0u);
  // Seven characters of prefix and 64 hex digits.
  EXPECT_EQ(seen.size(), 7u + 64u);
  expectEcho(c, 3);
}

TEST_F(TlsLink, RefusedCertificateEndsTheLinkWithTheRefusal) {
  EchoHost host({.tls = ctx_.get()});
  ConnectOptions o = loopback(host.port());
  o.transport = TransportChoice::Tls;
  o.checkCertificate = [](const std::string&, std::string& refusal) {
    // The text written here has to come out unchanged as the reason of the LinkDown.
    refusal = "the host's certificate has changed";
    return CertificateVerdict::Refuse;
  };
  Client c(o);
  EXPECT_EQ(c.nextDown(), "the host's certificate has changed");
}

TEST_F(TlsLink, NoCertificateCheckMeansNoTrust) {
  EchoHost host({.tls = ctx_.get()});
  ConnectOptions o = loopback(host.port());
  o.transport = TransportChoice::Tls;
  // With checkCertificate left unset a TLS link must fail, not accept any host.
  Client c(o);
  EXPECT_NE(c.nextDown().find("no certificate check"), std::string::npos);
}

// Large frames both ways at once: the host writes echoes while the caller is
// still sending, so reads and writes of the one TLS link interleave throughout.
TEST_F(TlsLink, ABurstOfLargeFramesEchoesWholeAndInOrder) {
  EchoHost host({.tls = ctx_.get(), .maxFrameBody = 70000});
  ConnectOptions o = loopback(host.port());
  o.transport = TransportChoice::Tls;
  // Both ends need the higher limit, as each reads the large frames. The last one carries 60000 +
  // 119 * 7 = 60833 bytes of data.
  o.maxFrameBody = 70000;
  o.checkCertificate = [](const std::string&, std::string&) { return CertificateVerdict::Accept; };
  Client c(o);
  ASSERT_TRUE(std::holds_alternative<LinkUp>(c.next()));
  constexpr std::uint32_t kFrames = 120;
  // Length and contents both depend on the frame's number, so swapped, cut or mixed frames differ.
  // They are computed again for the comparison instead of being kept.
  auto bytesOf = [](std::uint32_t i) {
    Bytes b(60000 + i * 7);
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 31 + i);
    return b;
  };
  // Everything is queued before the first echo is taken, over 7 MB in each direction.
  for (std::uint32_t i = 0; i < kFrames; ++i) c.connector.send(plug(i, bytesOf(i)));
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    LinkEvent e = c.next();
    auto* m = std::get_if<Message>(&e);
    ASSERT_TRUE(m && std::holds_alternative<PlugData>(*m)) << "echo " << i << " missing";
    EXPECT_EQ(std::get<PlugData>(*m).instance, i);
    // A plain truth check, because EXPECT_EQ would print both buffers of 60000 bytes on a failure.
    EXPECT_TRUE(std::get<PlugData>(*m).message == bytesOf(i)) << "echo " << i << " differs";
  }
}

TEST(Listener, TlsCallerRefusedByAHostWithoutCertificate) {
  EchoHost host;
  ConnectOptions o = loopback(host.port());
  o.transport = TransportChoice::Tls;
  // The verdict would be to accept, so the link cannot fail for want of a check. Each side then
  // has to give its own reason: the caller a failed handshake, the host its missing certificate.
  o.checkCertificate = [](const std::string&, std::string&) { return CertificateVerdict::Accept; };
  Client c(o);
  EXPECT_NE(c.nextDown().find("TLS handshake"), std::string::npos);
  auto why = host.refused.pop();
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("no certificate"), std::string::npos);
}

}  // namespace
}  // namespace dm::net
