// A host as a player types it: HOST, HOST:PORT, [V6]:PORT or [V6].
#ifndef DM_TERMINAL_HOST_ADDRESS_H
#define DM_TERMINAL_HOST_ADDRESS_H

#include <cstdint>
#include <optional>
#include <string>

namespace dm::term {

inline constexpr std::uint16_t kDefaultPort = 7341;

// Empty and `host`, `port` (kDefaultPort unless given) set; else one line
// saying what is wrong with `text`.
std::optional<std::string> splitHostPort(const std::string& text, std::string& host, std::uint16_t& port);

// "host:port", with brackets around an IPv6 address.
std::string hostLabel(const std::string& host, std::uint16_t port);

}  // namespace dm::term

#endif
