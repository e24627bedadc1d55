// drawmaster-host behind a relay that speaks the PROXY protocol: the caller the
// relay names is the one the log and the per-address bound see, and links
// from anywhere else, or with a damaged header, are closed with the reason logged.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "net/messages.h"
#include "tests/host/host_program_fixture.h"
#include "tests/net/raw_client.h"

namespace dm::host::test {
namespace {

// A version 2 header naming the IPv4 caller `source`:`port`.
net::Bytes relayHeader(const char* source, std::uint16_t port) {
  net::Bytes b = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A, 0x21, 0x11, 0x00, 12};
  in_addr a{};
  ::inet_pton(AF_INET, source, &a);
  const auto* ip = reinterpret_cast<const std::uint8_t*>(&a.s_addr);
  b.insert(b.end(), ip, ip + 4);
  b.insert(b.end(), {127, 0, 0, 1});
  b.insert(b.end(), {static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port), 0x1C, 0xAD});
  return b;
}

class BehindRelay : public HostProgram {};

TEST_F(BehindRelay, TheCallerTheRelayNamesLogsInUnderItsOwnAddress) {
  serve({"--proxy-protocol", "127.0.0.1,::1"});
  net::test::RawClient raw(host_->port());
  raw.write(relayHeader("127.0.0.9", 4242));
  ASSERT_TRUE(net::test::rawLogin(raw, "alice", kAlicePassword)) << host_->log();
  EXPECT_TRUE(host_->waitForLog("alice@127.0.0.9:4242: logged in")) << host_->log();
}

TEST_F(BehindRelay, ThePerAddressBoundCountsTheNamedCallers) {
  serve({"--proxy-protocol", "127.0.0.1", "--max-callers-per-address", "1"});
  net::test::RawClient first(host_->port());
  first.write(relayHeader("127.0.0.9", 1001));
  ASSERT_TRUE(net::test::rawLogin(first, "alice", kAlicePassword)) << host_->log();
  net::test::RawClient again(host_->port());
  again.write(relayHeader("127.0.0.9", 1002));
  EXPECT_TRUE(again.closedByPeer());
  EXPECT_TRUE(host_->waitForLog("127.0.0.9:1002: turned away")) << host_->log();
  net::test::RawClient other(host_->port());
  other.write(relayHeader("127.0.0.10", 1003));
  EXPECT_TRUE(net::test::rawLogin(other, "bob", kBobPassword)) << host_->log();
}

TEST_F(BehindRelay, LinksWaitingForTheirHeaderAreBounded) {
  serve({"--proxy-protocol", "127.0.0.1", "--max-callers-logging-in", "2"});
  net::test::RawClient silent1(host_->port()), silent2(host_->port());
  net::test::RawClient third(host_->port());
  EXPECT_TRUE(third.closedByPeer());
  EXPECT_TRUE(
      host_->waitForLog(": turned away: more than 2 links from the relays are waiting for their PROXY protocol header"))
      << host_->log();
  silent1.write(relayHeader("127.0.0.9", 4242));
  EXPECT_TRUE(net::test::rawLogin(silent1, "alice", kAlicePassword)) << host_->log();
}

struct Refusal {
  const char* name;
  const char* from;  // the link's own source address
  net::Bytes opening;
  const char* logged;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RelayRefusal : public HostProgram, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RelayRefusal, ClosesTheLinkAndLogsWhy) {
  const Refusal& r = GetParam();
  serve({"--proxy-protocol", "127.0.0.1"});
  net::test::RawClient raw(host_->port(), 0, r.from);
  raw.write(r.opening);
  raw.write(net::serializeFrame(net::encode(net::Hello{net::kProtocolVersion, "relayed"})));
  EXPECT_TRUE(raw.closedByPeer());
  EXPECT_TRUE(host_->waitForLog(r.logged)) << host_->log();
  EXPECT_EQ(host_->log().find("logged in"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Links, RelayRefusal,
    ::testing::Values(Refusal{"UntrustedSender", "127.0.0.2", relayHeader("127.0.0.9", 4242),
                              ": turned away: not a trusted PROXY protocol relay"},
                      Refusal{"NoHeader",
                              "127.0.0.1",
                              {},
                              ": turned away: malformed PROXY protocol header: no PROXY protocol v2 signature"},
                      Refusal{"NamedCallerOffLoopbackWithoutTls", "127.0.0.1", relayHeader("203.0.113.7", 51000),
                              "203.0.113.7:51000: turned away: plain link from another machine refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm::host::test
