/*
 * Takes each accepted TCP link through a chain of asynchronous steps that ends in a usable link or
 * a refusal: the accept, an optional PROXY header, the optional gate, a peek at the first byte,
 * then a TLS handshake or a plain hand-over. Pending reads hold the listener, the socket and its
 * timer by shared pointer, so these live as long as the step needs them. A timer that runs out
 * closes the socket, which makes the pending read fail and brings control to the refusal path.
 * Failed accepts pause the loop instead of ending it.
 */
#include "net/listener.h"

#include <sys/resource.h>

#include <algorithm>
#include <climits>

#include "net/proxy_header.h"

namespace dm::net {

namespace {

// Frame kinds skip the TLS byte, so a plain frame cannot be mistaken for a TLS record.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

std::string peerOf(Link::Socket& s) {
  asio::error_code ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return "unknown";
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

// IPv4 callers reach a dual-stack socket as v4-mapped IPv6 addresses. Unmapping gives them one
// form for the relay list, the loopback test and the gate, so an IPv4 relay has to be listed in
// plain IPv4 form to match. If the endpoint cannot be read, the result is the unspecified IPv4
// address.
asio::ip::address addressOf(Link::Socket& s) {
  asio::error_code ec;
  auto a = s.remote_endpoint(ec).address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

bool fromLoopback(Link::Socket& s) {
  asio::error_code ec;
  s.remote_endpoint(ec);
  return !ec && addressOf(s).is_loopback();
}

// Closes the socket when the gate needs its place, wherever it has got to.
void closeOnEvict(Admission* admission, std::weak_ptr<Link::Socket> socket) {
  if (!admission) return;
  // Only a weak reference is kept, so the hook does not prolong the socket's life; after the last
  // handler lets go of it, lock() gives null and nothing is closed.
  admission->onEvict([socket] {
    if (auto s = socket.lock()) {
      asio::error_code ignored;
      s->close(ignored);
    }
  });
}

// Descriptors are handed out lowest first, so an accepted link numbered at or
// past this one leaves fewer than the spares free.
int firstSpareDescriptor(std::size_t spares) {
  rlimit limit{};
  // INT_MAX turns the check off: no spares asked for, no usable limit, or a limit of which the
  // spares would take half or more. With a limit of 1024 and 64 spares the result is 960, so
  // descriptors 960 to 1023 stay free.
  if (spares == 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur <= 2 * spares || limit.rlim_cur > INT_MAX) {
    return INT_MAX;
  }
  return static_cast<int>(limit.rlim_cur - spares);
}

}  // namespace

std::shared_ptr<Listener> Listener::open(asio::io_context& io, ListenerOptions options, ListenerCallbacks callbacks) {
  return std::shared_ptr<Listener>(new Listener(io, std::move(options), std::move(callbacks)));
}

Listener::Listener(asio::io_context& io, ListenerOptions options, ListenerCallbacks callbacks)
    : io_(io), options_(std::move(options)), callbacks_(std::move(callbacks)), acceptor_(io), backoffTimer_(io) {
  if (options_.adoptFd >= 0) {
    acceptor_.assign(options_.endpoint.protocol(), options_.adoptFd);
    return;
  }
  acceptor_.open(options_.endpoint.protocol());
  // The reuse options have to be set before bind() to have an effect on it.
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  if (options_.sharePort) acceptor_.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true));
  acceptor_.bind(options_.endpoint);
  acceptor_.listen();
}

void Listener::start() {
  // firstSpare_ is 0 until here, which would turn every descriptor away, so it is worked out
  // before the first accept. A limit changed later is not noticed.
  firstSpare_ = firstSpareDescriptor(options_.spareDescriptors);
  acceptNext();
}

void Listener::close() {
  // The flag stops handlers that were already queued when the cancels below came. Links past the
  // accept are not touched.
  closed_ = true;
  backoffTimer_.cancel();
  asio::error_code ignored;
  acceptor_.close(ignored);
}

void Listener::acceptNext() {
  if (closed_) return;
  // The pending accept keeps the listener alive, even after its owner lets go, until close() ends
  // the loop.
  auto self = shared_from_this();
  acceptor_.async_accept(
      [self](const asio::error_code& ec, Link::Socket socket) { self->onAccept(ec, std::move(socket)); });
}

void Listener::onAccept(const asio::error_code& ec, Link::Socket socket) {
  if (closed_) return;
  if (ec) return backOff(ec.message());
  if (socket.native_handle() >= firstSpare_) {
    asio::error_code ignored;
    socket.close(ignored);
    return backOff("it would leave fewer than " + std::to_string(options_.spareDescriptors) + " descriptors spare");
  }
  if (failedAccepts_ > 0 && callbacks_.onNotice) {
    callbacks_.onNotice("accepting again after " + std::to_string(failedAccepts_) + " failed accepts");
  }
  failedAccepts_ = 0;
  backoff_ = std::chrono::milliseconds(0);
  asio::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  auto shared = std::make_shared<Link::Socket>(std::move(socket));
  // Both are taken now because the remote endpoint can no longer be read once the socket is
  // closed, and refusals are reported after the close.
  Origin origin{addressOf(*shared), peerOf(*shared)};
  if (options_.proxyRelays.empty()) {
    admit(shared, std::move(origin));
  } else {
    readProxyHeader(shared, std::move(origin));
  }
  acceptNext();
}

// An accept that fails (no descriptor left, no memory for the socket) would
// fail again at once; retrying only after a growing pause keeps the loop from
// spinning while the connections already there go on being served.
void Listener::backOff(const std::string& why) {
  // With the default maximum the pauses run 10, 20, 40, 80, 160, 320, 640, then 1000 ms; the next
  // good accept sets them back to zero.
  backoff_ = std::min(options_.acceptBackoffMax, backoff_.count() == 0 ? std::chrono::milliseconds(10) : backoff_ * 2);
  if (failedAccepts_++ == 0 && callbacks_.onNotice) {
    callbacks_.onNotice("accept failed: " + why + "; pausing accepts, up to " +
                        std::to_string(options_.acceptBackoffMax.count()) + " ms at a time");
  }
  backoffTimer_.expires_after(backoff_);
  auto self = shared_from_this();
  backoffTimer_.async_wait([self](const asio::error_code& e) {
    if (!e) self->acceptNext();
  });
}

void Listener::refuse(Link::Socket& socket, const std::string& peer, const std::string& why) {
  asio::error_code ignored;
  socket.close(ignored);
  if (callbacks_.onRefused) callbacks_.onRefused(peer, why);
}

Link Listener::linkOf(Link link, const Origin& origin) {
  if (origin.relayed) link.setRelayedPeer(origin.peer);
  return link;
}

void Listener::admit(std::shared_ptr<Link::Socket> socket, Origin origin) {
  std::shared_ptr<Admission> admission;
  if (options_.gate) {
    std::string why;
    admission = options_.gate->admit(origin.address.to_string(), why);
    if (!admission) return refuse(*socket, origin.peer, why);
  }
  sniff(std::move(socket), std::move(admission), std::move(origin));
}

// The relay's header is read whole before anything else, within the handshake
// time, so the gate and the log see the caller it names.
void Listener::readProxyHeader(std::shared_ptr<Link::Socket> socket, Origin relay) {
  const auto& relays = options_.proxyRelays;
  if (std::find(relays.begin(), relays.end(), relay.address) == relays.end()) {
    return refuse(*socket, relay.peer, "not a trusted PROXY protocol relay: links here come through the relays only");
  }
  if (relayHeadersPending_ >= options_.relayHeadersAtOnce) {
    return refuse(*socket, relay.peer,
                  "more than " + std::to_string(options_.relayHeadersAtOnce) +
                      " links from the relays are waiting for their PROXY protocol header");
  }
  // Counted here and released once in onProxyBytes, on the error path or when the header needs no
  // more bytes; a further round of reading keeps the count.
  ++relayHeadersPending_;
  auto timer = std::make_shared<asio::steady_timer>(io_, options_.handshakeTimeout);
  timer->async_wait([socket](const asio::error_code& ec) {
    if (!ec) {
      asio::error_code ignored;
      socket->close(ignored);
    }
  });
  auto header = std::make_shared<Bytes>(kProxyHeaderFixedSize);
  readProxyBytes(std::move(socket), std::move(timer), std::move(header), 0, std::move(relay));
}

// Reads the header from `have` bytes up to its size as known so far.
void Listener::readProxyBytes(std::shared_ptr<Link::Socket> socket, std::shared_ptr<asio::steady_timer> timer,
                              std::shared_ptr<Bytes> header, std::size_t have, Origin relay) {
  auto self = shared_from_this();
  auto* into = header->data() + have;
  const std::size_t want = header->size() - have;
  // Exactly the missing bytes are read, never more, so whatever follows the header is left in the
  // socket for sniff().
  asio::async_read(*socket, asio::buffer(into, want),
                   [self, socket, timer, header, relay](const asio::error_code& ec, std::size_t) {
                     self->onProxyBytes(ec, socket, timer, header, relay);
                   });
}

void Listener::onProxyBytes(const asio::error_code& ec, std::shared_ptr<Link::Socket> socket,
                            std::shared_ptr<asio::steady_timer> timer, std::shared_ptr<Bytes> header, Origin relay) {
  if (ec) {
    timer->cancel();
    --relayHeadersPending_;
    return refuse(*socket, relay.peer,
                  ec == asio::error::operation_aborted ? "no whole PROXY protocol header within the handshake time"
                                                       : "closed before a whole PROXY protocol header");
  }
  ProxyParse p = parseProxyHeader(*header);
  if (p.status == ProxyStatus::NeedMore) {
    // On NeedMore `used` is the full size the header needs. For plain IPv4 addresses the fixed 16
    // bytes announce 12 more, so the header grows to 28 and the next read starts at 16 and wants
    // 12.
    const std::size_t have = header->size();
    header->resize(p.used);
    return readProxyBytes(std::move(socket), std::move(timer), std::move(header), have, std::move(relay));
  }
  timer->cancel();
  --relayHeadersPending_;
  if (p.status == ProxyStatus::Bad) return refuse(*socket, relay.peer, "malformed PROXY protocol header: " + p.reason);
  // A header that names no source leaves the relay itself as the origin, and relayed stays false.
  Origin origin = relay;
  if (p.source) {
    asio::ip::address a = p.source->address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    origin = {a, a.to_string() + ":" + std::to_string(p.source->port()), true};
  }
  admit(std::move(socket), std::move(origin));
}

void Listener::sniff(std::shared_ptr<Link::Socket> socket, std::shared_ptr<Admission> admission, Origin origin) {
  closeOnEvict(admission.get(), socket);
  auto timer = std::make_shared<asio::steady_timer>(io_, options_.handshakeTimeout);
  timer->async_wait([socket](const asio::error_code& ec) {
    if (!ec) {
      asio::error_code ignored;
      socket->close(ignored);
    }
  });
  auto first = std::make_shared<unsigned char>(0);
  auto self = shared_from_this();
  // Peeking leaves the byte in the socket, so the TLS handshake or the reader of plain frames
  // still gets the stream from its start.
  socket->async_receive(
      asio::buffer(first.get(), 1), asio::socket_base::message_peek,
      [self, socket, timer, first, admission, origin](const asio::error_code& ec, std::size_t n) {
        auto refuse = [&](const std::string& why) {
          timer->cancel();
          self->refuse(*socket, origin.peer, why);
        };
        if (ec || n == 0)
          return refuse(ec == asio::error::operation_aborted ? "nothing received within the handshake time"
                                                             : "closed before sending anything");
        if (*first == kTlsHandshakeRecord) {
          if (!self->options_.tls) return refuse("TLS link refused: this host has no certificate");
          return self->handshake(socket, timer, admission, origin);
        }
        // Two addresses have to be loopback: the connection's own and that of the caller its relay
        // named. A relay on this machine thus gets no plain link through for a caller elsewhere.
        if (self->options_.plain == PlainPolicy::Refuse || !fromLoopback(*socket) || !origin.address.is_loopback()) {
          return refuse("plain link from another machine refused: only TLS is accepted off loopback");
        }
        timer->cancel();
        if (self->callbacks_.onLink) self->callbacks_.onLink(self->linkOf(Link(std::move(*socket)), origin), admission);
      });
}

void Listener::handshake(std::shared_ptr<Link::Socket> socket, std::shared_ptr<asio::steady_timer> timer,
                         std::shared_ptr<Admission> admission, Origin origin) {
  // From here the shared socket is moved from; the eviction hook and the timer have to be pointed
  // at the stream's own socket.
  auto stream = std::make_shared<Link::TlsStream>(std::move(*socket), options_.tls->native_handle(), TlsRole::Server);
  // The aliasing pointer points at the socket inside the stream but shares the stream's ownership,
  // so locking it during an eviction keeps the whole stream alive.
  closeOnEvict(admission.get(), std::shared_ptr<Link::Socket>(stream, &stream->socket()));
  // The timer closes the socket it was given, which has been moved from; re-aim it.
  timer->cancel();
  timer->expires_after(options_.handshakeTimeout);
  timer->async_wait([stream](const asio::error_code& ec) {
    if (!ec) {
      asio::error_code ignored;
      stream->socket().close(ignored);
    }
  });
  auto self = shared_from_this();
  stream->asyncHandshake([self, stream, timer, admission, origin](const asio::error_code& ec) {
    timer->cancel();
    if (ec) {
      if (self->callbacks_.onRefused) self->callbacks_.onRefused(origin.peer, "TLS handshake failed: " + ec.message());
      return;
    }
    if (self->callbacks_.onLink) self->callbacks_.onLink(self->linkOf(Link(std::move(*stream)), origin), admission);
  });
}

}  // namespace dm::net
