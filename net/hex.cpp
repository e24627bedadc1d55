/*
 * Converts bytes to lowercase hexadecimal and reads a SHA-256 value back from text in either case,
 * giving no value for malformed input.
 */
#include "net/sha256.h"

// No OpenSSL here: the terminal reads hexadecimal keys before it loads its link library.
namespace dm::net {

std::string toHex(ByteView bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Sha256> sha256FromHex(std::string_view hex) {
  Sha256 out{};
  // Exactly two digits per byte are required, which also keeps the indexing below in range.
  if (hex.size() != out.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = hexDigit(hex[2 * i]);
    int lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "a7" gives hi 10 and lo 7, so 160 | 7 = 167.
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return out;
}

}  // namespace dm::net
