/*
 * Turns the text of a listen option into a host and port, then into an endpoint to bind, and
 * writes endpoints back in the same notation. Parsing looks only at the text; a name is looked up
 * in the separate resolving step, and only if it is not a numeric address. Both steps report
 * failure as an empty optional with a message in `error`.
 */
#include "host/listen_address.h"

#include <asio/io_context.hpp>
#include <charconv>

namespace dm::host {

namespace {

// The whole text must be the number: "7341x" stops early and fails the end test, and 65536 is out
// of range for 16 bits. Port 0 passes.
std::optional<std::uint16_t> parsePort(std::string_view text) {
  std::uint16_t port = 0;
  auto [end, bad] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || bad != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

bool plausibleHost(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    // The cast keeps bytes above 0x7F from comparing as negative, so a non-ASCII name is not
    // refused as a control character.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '[' || c == ']' || c == '/') return false;
  }
  return true;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(const std::string& text, std::string& error) {
  // Written before any parsing, so each refusal below can simply return.
  error = "'" + text + "' is not PORT, HOST:PORT or [IPv6]:PORT (e.g. 7341, 0.0.0.0:7341, [::]:7341)";
  if (auto port = parsePort(text)) return ListenAddress{kDefaultListenHost, *port};
  std::string host;
  std::string_view portText;
  if (!text.empty() && text.front() == '[') {
    // For "[::1]:7341" the "]:" is found at 4, which makes the host "::1" and the port text
    // "7341".
    auto close = text.find("]:");
    if (close == std::string::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    portText = std::string_view(text).substr(close + 2);
    // Brackets are for IPv6 only, so "[localhost]:7341" is refused.
    if (host.find(':') == std::string::npos) return std::nullopt;
  } else {
    auto colon = text.rfind(':');
    // The last colon must also be the first. "::1:7341" could be split in several ways and has to
    // be written with brackets.
    if (colon == std::string::npos || text.find(':') != colon) return std::nullopt;
    host = text.substr(0, colon);
    portText = std::string_view(text).substr(colon + 1);
  }
  auto port = parsePort(portText);
  if (!port || !plausibleHost(host)) return std::nullopt;
  error.clear();
  return ListenAddress{host, *port};
}

std::optional<asio::ip::tcp::endpoint> resolveListenAddress(const ListenAddress& address, std::string& error) {
  asio::error_code ec;
  auto numeric = asio::ip::make_address(address.host, ec);
  if (!ec) return asio::ip::tcp::endpoint(numeric, address.port);
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  // The lookup blocks the calling thread; the local io_context only serves to construct the
  // resolver and is not run. numeric_service keeps the port from being looked up as a service
  // name.
  auto found = resolver.resolve(address.host, std::to_string(address.port),
                                asio::ip::resolver_base::passive | asio::ip::resolver_base::numeric_service, ec);
  if (ec || found.empty()) {
    error = "cannot listen on '" + address.host + "', its address is unknown" + (ec ? ": " + ec.message() : "");
    return std::nullopt;
  }
  return found.begin()->endpoint();
}

std::string endpointText(const asio::ip::tcp::endpoint& endpoint) {
  std::string host = endpoint.address().to_string();
  // Without brackets the colon before the port would read as part of the IPv6 address.
  if (endpoint.address().is_v6()) host = "[" + host + "]";
  return host + ":" + std::to_string(endpoint.port());
}

}  // namespace dm::host
