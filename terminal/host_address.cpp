/*
 * Splits typed host text into a host and a port by its brackets and colons, and joins such a pair
 * again in the same notation.
 */
#include "terminal/host_address.h"

#include <cstdlib>

namespace dm::term {

std::optional<std::string> splitHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  port = kDefaultPort;
  std::string portText;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string::npos) return "'" + text + "' lacks the closing ']'";
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return "'" + text + "' is not [ADDRESS]:PORT";
      portText = text.substr(close + 2);
    }
  } else if (auto colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    // Exactly one colon separates host from port: "table:8000" gives "table" and 8000. With two or
    // more, as in "fe80::1", the whole text is the host and the default port stays.
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
  } else {
    host = text;
  }
  if (host.empty()) return "no host name in '" + text + "'";
  if (!portText.empty()) {
    char* end = nullptr;
    long p = std::strtol(portText.c_str(), &end, 10);
    // "80x" leaves *end at 'x', and a number too large for long comes back as LONG_MAX, so both
    // are refused.
    if (*end || p < 1 || p > 65535) return "'" + portText + "' is not a port number (1 to 65535)";
    port = static_cast<std::uint16_t>(p);
  }
  return std::nullopt;
}

std::string hostLabel(const std::string& host, std::uint16_t port) {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace dm::term
