// Where `serve` listens: "PORT", "HOST:PORT" or "[IPv6]:PORT". HOST may be a
// name; it is looked up when the host starts.
#ifndef DM_HOST_LISTEN_ADDRESS_H
#define DM_HOST_LISTEN_ADDRESS_H

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace dm::host {

struct ListenAddress {
  std::string host;  // a name or a numeric address, without brackets
  std::uint16_t port = 0;
};

// A bare PORT listens on loopback, as the default does: callers from elsewhere
// need an address named on purpose.
inline constexpr char kDefaultListenHost[] = "127.0.0.1";

// The parsed text, or nothing with `error` saying why ("'x' is not PORT, ...").
std::optional<ListenAddress> parseListenAddress(const std::string& text, std::string& error);

// The first address the host resolves to, or nothing with `error` saying why.
std::optional<asio::ip::tcp::endpoint> resolveListenAddress(const ListenAddress& address, std::string& error);

// "127.0.0.1:7341", "[::1]:7341".
std::string endpointText(const asio::ip::tcp::endpoint& endpoint);

}  // namespace dm::host

#endif
