// The binary header a TCP relay (a load balancer) puts before a caller's own
// bytes to tell us whom it relays: a 12-byte signature, version and command,
// address family, a big-endian length, then the addresses and optional
// type-length-value extras, which we skip.
#ifndef DM_NET_PROXY_HEADER_H
#define DM_NET_PROXY_HEADER_H

#include <cstddef>
#include <optional>
#include <string>

#include <asio/ip/tcp.hpp>

#include "net/wire.h"

namespace dm::net {

// Signature, version/command, family and length: what tells the whole size.
inline constexpr std::size_t kProxyHeaderFixedSize = 16;
// Addresses plus extras; relays send well under this.
inline constexpr std::size_t kProxyHeaderMaxBody = 512;

enum class ProxyStatus { NeedMore, Done, Bad };

struct ProxyParse {
  ProxyStatus status = ProxyStatus::NeedMore;
  std::size_t used = 0;  // Done: the header's whole size; NeedMore: the size known so far to be needed
  // Done: the caller the relay speaks for; none for a relay's own health check
  // (LOCAL) or an address family we do not route, where the link's own address holds.
  std::optional<asio::ip::tcp::endpoint> source;
  std::string reason;  // Bad: what is wrong
};

ProxyParse parseProxyHeader(ByteView bytes);

}  // namespace dm::net

#endif
