// The relay header reader over whole, partial and damaged headers.
#include "net/proxy_header.h"

#include <gtest/gtest.h>

namespace dm::net {
namespace {

// The signature that opens a binary PROXY protocol header. With the version and command byte, the
// family byte and a two-byte length it makes up the fixed part of 16 bytes.
const Bytes kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};

// A header with `versionCommand`, `family`, an announced body length and the body.
Bytes header(std::uint8_t versionCommand, std::uint8_t family, const Bytes& body, int announced = -1) {
  Bytes b = kSignature;
  // A negative value announces the true size of the body. Any other value lets the two disagree,
  // as the TooLong case does with 513 over a body of 12 bytes. The length is written highest byte
  // first.
  const auto length = static_cast<std::uint16_t>(announced < 0 ? body.size() : announced);
  b.insert(b.end(),
           {versionCommand, family, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// 203.0.113.7:51000 to 192.0.2.1:7341.
const Bytes kInetBody = {203, 0, 113, 7, 192, 0, 2, 1, 0xC7, 0x38, 0x1C, 0xAD};

Bytes inet6Body() {
  // Two addresses of 16 bytes and two ports of 2 make 36. The source address is at offset 0 and
  // its port at 32; the destination stays zero.
  Bytes b(36, 0);
  b[0] = 0x20, b[1] = 0x01, b[2] = 0x0d, b[3] = 0xb8, b[15] = 0x05;  // 2001:db8::5
  b[32] = 0x1F, b[33] = 0x90;                                        // port 8080
  return b;
}

Bytes withExtras(Bytes body) {
  // Five bytes inside the announced length: type 4, length 2 and two bytes of value. They count as
  // used, which gives 16 + 12 + 5 = 33.
  body.insert(body.end(), {0x04, 0x00, 0x02, 'a', 'b'});  // one type-length-value the reader skips
  return body;
}

// For Done, used is the size of the header. For NeedMore it is the total the reader wants to see:
// 16 until the fixed part is there, then 16 plus the announced length.
struct Case {
  const char* name;
  Bytes bytes;
  ProxyStatus status;
  std::size_t used;    // Done and NeedMore
  const char* source;  // Done: "address:port", or "" for none
  const char* reason;  // Bad: a part of the reason
};

// GoogleTest finds this through the namespace of Case and prints the name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProxyHeaderCase : public ::testing::TestWithParam<Case> {};

// The status decides what else is compared: a part of the reason for Bad, the count for NeedMore,
// and the count and source for Done.
TEST_P(ProxyHeaderCase, ReadsAsExpected) {
  const Case& c = GetParam();
  ProxyParse p = parseProxyHeader(c.bytes);
  ASSERT_EQ(p.status, c.status) << p.reason;
  if (c.status == ProxyStatus::Bad) {
    EXPECT_NE(p.reason.find(c.reason), std::string::npos) << p.reason;
    return;
  }
  EXPECT_EQ(p.used, c.used);
  if (c.status != ProxyStatus::Done) return;
  // The port is joined with a plain colon for IPv6 too, hence 2001:db8::5:8080.
  std::string source = p.source ? p.source->address().to_string() + ":" + std::to_string(p.source->port()) : "";
  EXPECT_EQ(source, c.source);
}

// Where the cut is made matters. Cutting a finished header leaves the announced length at 12, so
// the reader asks for more; cutting the body first announces 8, a complete header with too little
// in it, which is Bad.
Bytes cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes trailed(Bytes b) {
  // These bytes must not be counted in used, since they belong to whatever reads the link next.
  b.insert(b.end(), {0x16, 0x03, 0x01});  // the caller's own first bytes follow
  return b;
}

// Each of the two bytes holds two values: 0x21 is version 2 with command 1, and 0x11 is IPv4 over
// a stream. TooLong must be Bad and not NeedMore, although its body is incomplete. The case names
// become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Headers, ProxyHeaderCase,
    ::testing::Values(
        Case{"Inet", header(0x21, 0x11, kInetBody), ProxyStatus::Done, 28, "203.0.113.7:51000", ""},
        Case{"InetThenCallerBytes", trailed(header(0x21, 0x11, kInetBody)), ProxyStatus::Done, 28, "203.0.113.7:51000",
             ""},
        Case{"InetWithExtras", header(0x21, 0x11, withExtras(kInetBody)), ProxyStatus::Done, 33, "203.0.113.7:51000",
             ""},
        Case{"Inet6", header(0x21, 0x21, inet6Body()), ProxyStatus::Done, 52, "2001:db8::5:8080", ""},
        Case{"LocalHealthCheck", header(0x20, 0x00, {}), ProxyStatus::Done, 16, "", ""},
        Case{"UnixSocketsNameNoCaller", header(0x21, 0x31, Bytes(216, 0)), ProxyStatus::Done, 232, "", ""},
        Case{"EmptyInput", {}, ProxyStatus::NeedMore, 16, "", ""},
        Case{"PartOfSignature", cut(kSignature, 5), ProxyStatus::NeedMore, 16, "", ""},
        Case{"FixedPartOnly", cut(header(0x21, 0x11, kInetBody), 16), ProxyStatus::NeedMore, 28, "", ""},
        Case{"AddressesCut", cut(header(0x21, 0x11, kInetBody), 20), ProxyStatus::NeedMore, 28, "", ""},
        Case{"PlainFrameInstead", {0x01, 0x10, 0x00, 0x00, 0x00}, ProxyStatus::Bad, 0, "", "signature"},
        Case{
            "VersionOneText", {'P', 'R', 'O', 'X', 'Y', ' ', 'T', 'C', 'P', '4'}, ProxyStatus::Bad, 0, "", "signature"},
        Case{"WrongVersion", header(0x11, 0x11, kInetBody), ProxyStatus::Bad, 0, "", "version 1"},
        Case{"UnknownCommand", header(0x22, 0x11, kInetBody), ProxyStatus::Bad, 0, "", "command 2"},
        Case{"UnknownFamily", header(0x21, 0x41, kInetBody), ProxyStatus::Bad, 0, "", "address family 4"},
        Case{"Datagram", header(0x21, 0x12, kInetBody), ProxyStatus::Bad, 0, "", "other than TCP"},
        Case{"InetTooShort", header(0x21, 0x11, cut(kInetBody, 8)), ProxyStatus::Bad, 0, "", "IPv4 addresses cut"},
        Case{"Inet6TooShort", header(0x21, 0x21, kInetBody), ProxyStatus::Bad, 0, "", "IPv6 addresses cut"},
        Case{"TooLong", header(0x21, 0x11, kInetBody, 513), ProxyStatus::Bad, 0, "", "more than 512"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm::net
