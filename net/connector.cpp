/*
 * Takes one link from name lookup through TCP, TLS where needed and the Hello exchange to its end,
 * on a single network thread. The public calls only post work to the io_context, so the link's
 * state is touched by that thread alone and needs no lock. Setup is a chain of callbacks: begin,
 * connect, perhaps handshake, startSession, then onMessage, which reports LinkUp once the host's
 * Hello is accepted. Failure and closing both end in down(), which acts once and reports LinkDown.
 */
#include "net/connector.h"

#include <thread>

#include "net/link.h"
#include "net/session.h"
#include "net/tls.h"

namespace dm::net {

namespace {

enum class StopSession { Now, AfterSending };

bool isAddressLiteral(const std::string& host) {
  asio::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

class Connector::Impl {
 public:
  Impl(ConnectOptions options, EventHandler handler)
      : work_(asio::make_work_guard(io_)),
        options_(std::move(options)),
        handler_(std::move(handler)),
        resolver_(io_),
        deadline_(io_),
        keepAlive_(io_),
        later_(io_),
        where_(options_.host + ":" + std::to_string(options_.port)) {}

  void run() {
    asio::post(io_, [this] { begin(); });
    thread_ = std::thread([this] { io_.run(); });
  }

  // Releasing the work guard after posting down() lets io_.run() return once the remaining
  // handlers are done. Must not be called from the event handler, since the network thread cannot
  // join itself.
  void shutdown() {
    asio::post(io_, [this] { down("closed", StopSession::Now); });
    work_.reset();
    if (thread_.joinable()) thread_.join();
  }

  // A message sent before LinkUp is dropped, not queued; up_ is tested when the posted work runs.
  void send(Message message) {
    asio::post(io_, [this, m = std::move(message)] {
      if (up_ && !down_) sendNow(m);
    });
  }

  void sendLater(Message message, std::chrono::milliseconds after) {
    asio::post(io_, [this, m = std::move(message), after]() mutable {
      if (!up_ || down_) return;
      // Resetting the expiry aborts a wait still pending; its handler then gets an error and drops
      // its message.
      later_.expires_after(after);
      later_.async_wait([this, m = std::move(m)](const asio::error_code& ec) {
        if (!ec && up_ && !down_) sendNow(m);
      });
    });
  }

  void close() {
    asio::post(io_, [this] { down("closed", StopSession::AfterSending); });
  }

 private:
  void begin() {
    deadline_.expires_after(options_.connectTimeout);
    deadline_.async_wait([this](const asio::error_code& ec) {
      // A timer handler already queued when down() cancels the timer still runs without an error,
      // hence the test of down_ as well.
      if (ec || down_) return;
      down("no answer from " + where_ + " within " + std::to_string(options_.connectTimeout.count()) + " ms",
           StopSession::Now);
    });
    resolver_.async_resolve(options_.host, std::to_string(options_.port),
                            [this](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                              if (down_) return;
                              if (ec) return down("unknown host " + options_.host, StopSession::Now);
                              connect(results);
                            });
  }

  void connect(const asio::ip::tcp::resolver::results_type& results) {
    socket_ = std::make_shared<Link::Socket>(io_);
    asio::async_connect(*socket_, results, [this](const asio::error_code& ec, const asio::ip::tcp::endpoint& ep) {
      if (down_) return;
      if (ec) return down(connectFailure(ec), StopSession::Now);
      asio::error_code ignored;
      socket_->set_option(asio::ip::tcp::no_delay(true), ignored);
      bool plain = options_.transport == TransportChoice::Auto && ep.address().is_loopback();
      if (plain) {
        startSession(Link(std::move(*socket_)));
      } else {
        handshake();
      }
    });
  }

  std::string connectFailure(const asio::error_code& ec) const {
    if (ec == asio::error::connection_refused) {
      return "connection refused by " + where_ + ": is the host running?";
    }
    if (ec == asio::error::host_unreachable || ec == asio::error::network_unreachable) {
      return where_ + " cannot be reached";
    }
    return "cannot connect to " + where_ + ": " + ec.message();
  }

  void handshake() {
    tls_ = makeClientTlsContext();
    stream_ = std::make_shared<Link::TlsStream>(std::move(*socket_), tls_->native_handle(), TlsRole::Client,
                                                TlsReadBuffer::Large);
    if (!isAddressLiteral(options_.host)) SSL_set_tlsext_host_name(stream_->ssl(), options_.host.c_str());
    stream_->asyncHandshake([this](const asio::error_code& ec) {
      if (down_) return;
      if (ec) {
        return down("TLS handshake with " + where_ + " failed: " + ec.message(), StopSession::Now);
      }
      fingerprint_ = peerCertificateFingerprint(stream_->ssl());
      std::string refusal = "no certificate check is configured, so " + where_ + " is not trusted";
      // The certificate is judged before a Session exists, so a refused host is sent no frame, not
      // even Hello. With no callback set, the text above becomes the LinkDown reason.
      auto verdict =
          options_.checkCertificate ? options_.checkCertificate(fingerprint_, refusal) : CertificateVerdict::Refuse;
      if (verdict == CertificateVerdict::Refuse) return down(refusal, StopSession::Now);
      startSession(Link(std::move(*stream_)));
    });
  }

  void startSession(Link link) {
    tlsUsed_ = link.transport() == Transport::Tls;
    session_ = Session::create(std::move(link), options_.maxFrameBody);
    session_->keepInputBuffer();
    session_->start({
        [this](Message&& m) { onMessage(std::move(m)); },
        [this](const CloseInfo& info) { onClose(info); },
        nullptr,
    });
    sendNow(Hello{options_.protocolVersion, options_.program});
  }

  // Until LinkUp only Hello and Error are accepted; afterwards messages are passed straight on. An
  // Error's text is kept so that onClose can give it as the reason when the link then closes.
  void onMessage(Message&& message) {
    if (auto* error = std::get_if<Error>(&message)) {
      hostError_ = error->text;
      versionRefused_ = !up_ && error->code == ErrorCode::IncompatibleVersion;
    }
    if (up_) return emit(std::move(message));
    if (auto* hello = std::get_if<Hello>(&message)) {
      auto problem = helloProblem(*hello);
      // The host may answer with the offered version or with a lower one that helloProblem
      // accepts; an offer of 3 answered by 4 is refused here.
      if (!problem && hello->version > options_.protocolVersion) {
        problem = "the host answered protocol version " + std::to_string(hello->version) + " to an offer of " +
                  std::to_string(options_.protocolVersion);
      }
      if (problem) {
        session_->fail(ErrorCode::IncompatibleVersion, *problem);
        return down("the host at " + where_ + " cannot be used: " + *problem, StopSession::Now);
      }
      up_ = true;
      // The deadline is stopped only here, so connectTimeout also covers the wait for the host's
      // Hello.
      deadline_.cancel();
      emit(LinkUp{hello->program, session_->peer(), tlsUsed_, fingerprint_, hello->version});
      armKeepAlive();
      return;
    }
    if (std::holds_alternative<Error>(message)) return emit(std::move(message));
    session_->fail(ErrorCode::Protocol, "expected Hello, got " + std::string(frameKindName(kindOf(message))));
  }

  void onClose(const CloseInfo& info) {
    if (!hostError_.empty()) return down("the host says: " + hostError_, StopSession::Now);
    if (info.cause == CloseCause::PeerClosed) {
      return down("the host at " + where_ + " closed the link", StopSession::Now);
    }
    down(info.reason, StopSession::Now);
  }

  void sendNow(const Message& m) {
    session_->send(m);
    lastSent_ = SteadyClock::now();
  }

  void armKeepAlive() {
    if (options_.keepAlive.count() <= 0) return;
    keepAlive_.expires_after(options_.keepAlive);
    keepAlive_.async_wait([this](const asio::error_code& ec) {
      if (ec || down_) return;
      // A tick soon after a send skips the Ping and leaves the check to the next tick. With a
      // period of 60 s and a send at 50 s, the tick at 60 s sends nothing and the one at 120 s
      // sends a Ping.
      if (SteadyClock::now() - lastSent_ >= options_.keepAlive) sendNow(Ping{});
      armKeepAlive();
    });
  }

  void emit(LinkEvent&& event) {
    if (handler_) handler_(std::move(event));
  }

  void down(const std::string& reason, StopSession how) {
    if (down_) return;
    // Set before the session is stopped, so that an onClose raised by stopping it returns at once
    // and LinkDown is not reported twice.
    down_ = true;
    deadline_.cancel();
    keepAlive_.cancel();
    later_.cancel();
    resolver_.cancel();
    asio::error_code ignored;
    // Once moved into a stream or session, socket_ reads as not open, so this closes only a
    // connection still being made.
    if (socket_ && socket_->is_open()) socket_->close(ignored);
    if (stream_ && stream_->socket().is_open()) stream_->socket().close(ignored);
    if (session_) {
      if (how == StopSession::AfterSending) {
        session_->closeAfterSending(reason);
      } else {
        session_->stop(reason);
      }
    }
    emit(LinkDown{reason, versionRefused_});
  }

  // Declared before the timers and the resolver built on it, so it is destroyed after them.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  ConnectOptions options_;
  EventHandler handler_;
  asio::ip::tcp::resolver resolver_;
  asio::steady_timer deadline_;
  asio::steady_timer keepAlive_;
  asio::steady_timer later_;
  std::string where_;
  std::unique_ptr<asio::ssl::context> tls_;
  std::shared_ptr<Link::Socket> socket_;
  std::shared_ptr<Link::TlsStream> stream_;
  std::shared_ptr<Session> session_;
  std::string fingerprint_;
  std::string hostError_;
  bool tlsUsed_ = false;
  bool versionRefused_ = false;
  bool up_ = false;
  bool down_ = false;
  SteadyClock::time_point lastSent_;
  std::thread thread_;
};

Connector::Connector(ConnectOptions options, EventHandler handler)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(handler))) {
  impl_->run();
}

Connector::~Connector() { impl_->shutdown(); }

void Connector::send(Message message) { impl_->send(std::move(message)); }

void Connector::sendLater(Message message, std::chrono::milliseconds after) {
  impl_->sendLater(std::move(message), after);
}

void Connector::close() { impl_->close(); }

}  // namespace dm::net
