/*
 * Decodes the front of a connection's bytes without keeping state, so the caller passes everything
 * received from the first byte on and calls again with more while the answer is NeedMore. Checks
 * run from the signature through the fixed fields to the addresses, which lets a wrong start be
 * refused before the whole header is in. Refusals are built by bad, and a source is set only on a
 * Done result.
 */
#include "net/proxy_header.h"

#include <algorithm>
#include <array>

namespace dm::net {

namespace {

constexpr std::array<std::uint8_t, 12> kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                     0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::uint8_t kVersion2 = 0x2;
constexpr std::uint8_t kCommandLocal = 0x0;
constexpr std::uint8_t kCommandProxy = 0x1;
constexpr std::uint8_t kFamilyUnspecified = 0x0;
constexpr std::uint8_t kFamilyInet = 0x1;
constexpr std::uint8_t kFamilyInet6 = 0x2;
constexpr std::uint8_t kFamilyUnix = 0x3;
constexpr std::uint8_t kTransportStream = 0x1;
constexpr std::size_t kInetAddresses = 4 + 4 + 2 + 2;
constexpr std::size_t kInet6Addresses = 16 + 16 + 2 + 2;

ProxyParse bad(std::string reason) {
  ProxyParse p;
  p.status = ProxyStatus::Bad;
  p.reason = std::move(reason);
  return p;
}

std::uint16_t bigEndian16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

ProxyParse parseProxyHeader(ByteView bytes) {
  // Only the bytes already here are compared: one wrong first byte is refused at once, while empty
  // or matching short input goes on to NeedMore.
  const std::size_t seen = std::min(bytes.size(), kSignature.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(seen), kSignature.begin())) {
    return bad("no PROXY protocol v2 signature");
  }
  if (bytes.size() < kProxyHeaderFixedSize) return {ProxyStatus::NeedMore, kProxyHeaderFixedSize, {}, {}};
  const std::uint8_t version = bytes[12] >> 4, command = bytes[12] & 0x0F;
  const std::uint8_t family = bytes[13] >> 4, transport = bytes[13] & 0x0F;
  const std::size_t body = bigEndian16(&bytes[14]);
  if (version != kVersion2) return bad("PROXY protocol version " + std::to_string(version) + " (only 2 is spoken)");
  if (command != kCommandLocal && command != kCommandProxy) {
    return bad("unknown PROXY protocol command " + std::to_string(command));
  }
  // Checked before asking for the body, so a claimed length of 65535 is refused instead of making
  // the caller gather it.
  if (body > kProxyHeaderMaxBody) {
    return bad("PROXY protocol header of " + std::to_string(body) + " bytes, more than " +
               std::to_string(kProxyHeaderMaxBody));
  }
  if (family > kFamilyUnix) return bad("unknown PROXY protocol address family " + std::to_string(family));
  // Length bytes 00 0C give a body of 12 and a whole of 28.
  const std::size_t whole = kProxyHeaderFixedSize + body;
  if (bytes.size() < whole) return {ProxyStatus::NeedMore, whole, {}, {}};
  ProxyParse done{ProxyStatus::Done, whole, {}, {}};
  // Reached only with the whole body present, so `used` spans the skipped addresses as well.
  if (command == kCommandLocal || family == kFamilyUnspecified) return done;
  if (transport != kTransportStream) return bad("PROXY protocol header for a transport other than TCP");
  const std::uint8_t* a = &bytes[kProxyHeaderFixedSize];
  if (family == kFamilyInet) {
    // A longer body is fine, as extras may follow; a shorter one would let the reads below run
    // past the header.
    if (body < kInetAddresses) return bad("PROXY protocol IPv4 addresses cut short");
    asio::ip::address_v4::bytes_type ip;
    std::copy(a, a + 4, ip.begin());
    done.source = asio::ip::tcp::endpoint(asio::ip::address_v4(ip), bigEndian16(a + 8));
  } else if (family == kFamilyInet6) {
    if (body < kInet6Addresses) return bad("PROXY protocol IPv6 addresses cut short");
    asio::ip::address_v6::bytes_type ip;
    std::copy(a, a + 16, ip.begin());
    // The source port follows both 16-byte addresses, hence offset 32.
    done.source = asio::ip::tcp::endpoint(asio::ip::address_v6(ip), bigEndian16(a + 32));
  }
  // Unix-socket addresses say nothing about a remote caller; the relay's address holds.
  return done;
}

}  // namespace dm::net
