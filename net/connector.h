// The terminal's end of a link: connects to a host, runs the Asio loop on its own
// network thread and hands everything that happens to one callback, in order.
//
// Threads: the callback runs on the network thread. A terminal with a UI thread
// only queues the event there and wakes its loop (it never calls plug-in entry
// points from the callback). send() and close() may be called from any thread.
//
// Sequence of events: at most one LinkUp, then any number of Message, then
// exactly one LinkDown, which is the last call; after LinkDown, send() does
// nothing. A host that sends Error (a refused version, a timeout, a bad frame)
// gives that Message first, then LinkDown "the host says: <its text>". A host
// whose own Hello this side cannot speak with gives LinkDown alone.
#ifndef DM_NET_CONNECTOR_H
#define DM_NET_CONNECTOR_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "net/messages.h"

namespace dm::net {

enum class TransportChoice {
  Auto,  // plain TCP to a loopback address, TLS to anything else
  Tls,   // TLS always (a host reached on loopback included)
};

enum class CertificateVerdict { Accept, Refuse };

struct ConnectOptions {
  std::string host;  // name or address
  std::uint16_t port = 0;
  TransportChoice transport = TransportChoice::Auto;
  std::string program = "drawmaster";                // sent in Hello
  std::uint16_t protocolVersion = kProtocolVersion;  // offered in Hello
  std::chrono::milliseconds connectTimeout{10000};   // resolve + connect + handshakes
  std::chrono::milliseconds keepAlive{60000};        // a Ping after this much send silence
  std::size_t maxFrameBody = kMaxFrameBody;
  // [network-thread] TLS only, after the handshake and before any frame: the
  // host certificate's fingerprint ("SHA256:<64 hex>"). Refuse closes the link
  // with `refusal` as the LinkDown reason. Unset: every certificate is refused,
  // so a terminal cannot forget to pin.
  std::function<CertificateVerdict(const std::string& fingerprint, std::string& refusal)> checkCertificate;
};

struct LinkUp {
  std::string hostProgram;  // from the host's Hello
  std::string peer;         // "address:port"
  bool tls = false;
  std::string fingerprint;            // TLS only
  std::uint16_t protocolVersion = 0;  // the one both sides speak now
};

struct LinkDown {
  std::string reason;           // one line, ready to show: "connection refused by host:port", ...
  bool versionRefused = false;  // the host speaks none of the versions offered
};

using LinkEvent = std::variant<LinkUp, Message, LinkDown>;

class Connector {
 public:
  using EventHandler = std::function<void(LinkEvent&&)>;

  // Starts the network thread and the connection at once.
  Connector(ConnectOptions options, EventHandler handler);
  // Closes the link if still open and joins the network thread; the handler may
  // still be called (LinkDown) until this returns, never after.
  ~Connector();
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  void send(Message message);
  // Sends `message` once `after` has passed (real time, on the network thread);
  // a later call replaces one still waiting, and the link going down drops it.
  void sendLater(Message message, std::chrono::milliseconds after);
  void close();

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace dm::net

#endif
