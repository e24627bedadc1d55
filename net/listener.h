// Accepts links on one address. The first byte a caller sends tells the kind of
// link: 0x16 opens a TLS handshake, anything else is taken as plain frames.
// Plain links are accepted only from loopback addresses (PlainPolicy), so a
// caller on another machine always talks TLS.
//
// [io-thread] All callbacks run on the io_context's thread.
#ifndef DM_NET_LISTENER_H
#define DM_NET_LISTENER_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/connection_gate.h"
#include "net/link.h"
#include "net/session.h"

namespace dm::net {

enum class PlainPolicy { LoopbackOnly, Refuse };

struct ListenerOptions {
  asio::ip::tcp::endpoint endpoint;
  asio::ssl::context* tls = nullptr;  // not owned; null: TLS callers are refused
  PlainPolicy plain = PlainPolicy::LoopbackOnly;
  std::chrono::milliseconds handshakeTimeout{10000};  // from accept to a usable link
  ConnectionGate* gate = nullptr;                     // not owned; null: every link is admitted
  // Several processes listen on one port, each on its own socket, and the
  // kernel spreads new links over them (SO_REUSEPORT).
  bool sharePort = false;
  // A socket already bound and listening (handed over by a service manager),
  // taken over instead of binding `endpoint`, which must be its address.
  int adoptFd = -1;
  // A failing accept (out of descriptors, say) is retried after a pause that
  // doubles from 10 ms up to this, instead of at once.
  std::chrono::milliseconds acceptBackoffMax{1000};
  // Descriptors no accepted link may take: the highest ones below the limit,
  // kept free for the process's own work (a result it writes, a thread's end)
  // while accepts pause for want of descriptors. A link that gets one is
  // closed at once and accepts pause as when an accept fails.
  std::size_t spareDescriptors = 0;
  // Non-empty: every link must come from one of these relays and open with a
  // PROXY protocol v2 header, whose caller address then counts for the link.
  std::vector<asio::ip::address> proxyRelays;
  // Links from the relays whose header is still coming; past it a new one is closed.
  std::size_t relayHeadersAtOnce = 512;
};

struct ListenerCallbacks {
  // A usable link, plain or with its TLS handshake done, with its place in the
  // gate's counts (null without a gate).
  std::function<void(Link, std::shared_ptr<Admission>)> onLink;
  // A caller turned away before any frame: one line for the log.
  std::function<void(const std::string& peer, const std::string& reason)> onRefused;
  // Something about the listener itself for the log (accepts failing, again working).
  std::function<void(const std::string& line)> onNotice;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds and listens at once; throws std::system_error when the address is taken
  // or cannot be used.
  static std::shared_ptr<Listener> open(asio::io_context& io, ListenerOptions options, ListenerCallbacks callbacks);

  void start();
  void close();
  asio::ip::tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }

 private:
  Listener(asio::io_context& io, ListenerOptions options, ListenerCallbacks callbacks);
  void acceptNext();
  void onAccept(const asio::error_code& ec, Link::Socket socket);
  void backOff(const std::string& why);
  // Who a link is from: its own end, or the caller its relay named.
  struct Origin {
    asio::ip::address address;
    std::string peer;  // "address:port"
    bool relayed = false;
  };
  void admit(std::shared_ptr<Link::Socket> socket, Origin origin);
  void readProxyHeader(std::shared_ptr<Link::Socket> socket, Origin relay);
  void readProxyBytes(std::shared_ptr<Link::Socket> socket, std::shared_ptr<asio::steady_timer> timer,
                      std::shared_ptr<Bytes> header, std::size_t have, Origin relay);
  void onProxyBytes(const asio::error_code& ec, std::shared_ptr<Link::Socket> socket,
                    std::shared_ptr<asio::steady_timer> timer, std::shared_ptr<Bytes> header, Origin relay);
  void sniff(std::shared_ptr<Link::Socket> socket, std::shared_ptr<Admission> admission, Origin origin);
  void handshake(std::shared_ptr<Link::Socket> socket, std::shared_ptr<asio::steady_timer> timer,
                 std::shared_ptr<Admission> admission, Origin origin);
  void refuse(Link::Socket& socket, const std::string& peer, const std::string& why);
  Link linkOf(Link link, const Origin& origin);

  asio::io_context& io_;
  ListenerOptions options_;
  ListenerCallbacks callbacks_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer backoffTimer_;
  std::chrono::milliseconds backoff_{0};
  std::size_t failedAccepts_ = 0;
  std::size_t relayHeadersPending_ = 0;
  bool closed_ = false;
  int firstSpare_ = 0;  // the lowest descriptor no link may have
};

}  // namespace dm::net

#endif
