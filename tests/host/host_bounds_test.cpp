// drawmaster-host driven past each of its bounds by a flood on loopback, while
// an honest caller logs in at the first try and keeps getting its answers.
// Each test prints the host's memory under the flood and the honest caller's
// login time and slowest round trip.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tests/host/host_program_fixture.h"
#include "tests/host/loopback_flood.h"

namespace dm::host::test {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

net::Bytes helloBytes() { return net::encodeFrame(net::Hello{net::kProtocolVersion, "flood"}); }

class HostBounds : public HostProgram {
 protected:
  struct Figures {
    double loginMs = 0;
    double worstRoundTripMs = 0;
  };

  // bob logs in at the first try, starts his game and gets an answer to each
  // of a few score reports.
  Figures honestCaller() {
    Figures f;
    auto begin = std::chrono::steady_clock::now();
    TestTerminal t(host_->port());
    EXPECT_TRUE(t.up());
    net::LoginResult r = t.login("bob", kBobPassword);
    f.loginMs = Ms(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(r.status, LoginStatus::Accepted) << r.text << "\n" << host_->log();
    if (r.status != LoginStatus::Accepted) return f;
    GameStartResult g = t.startGame(cache("bob"));
    EXPECT_TRUE(g.started) << g.failure;
    for (int i = 0; i < 20 && g.started; ++i) {
      auto sent = std::chrono::steady_clock::now();
      t.sendPlug(g.start.instance, smScore, static_cast<std::uint16_t>(i));
      EXPECT_EQ(t.nextPlugCode(), smScoreAck);
      f.worstRoundTripMs = std::max(f.worstRoundTripMs, Ms(std::chrono::steady_clock::now() - sent).count());
    }
    return f;
  }

  void report(const char* flood, long rssKiB, const Figures& f) {
    std::cout << "[figures] " << flood << ": host RSS " << rssKiB << " KiB, honest login " << f.loginMs
              << " ms, worst round trip " << f.worstRoundTripMs << " ms\n";
    RecordProperty("host_rss_kib", std::to_string(rssKiB));
    RecordProperty("honest_login_ms", std::to_string(f.loginMs));
    RecordProperty("honest_worst_round_trip_ms", std::to_string(f.worstRoundTripMs));
  }
};

TEST_F(HostBounds, LinksFromOneAddressStopAtItsBound) {
  serve({"--max-callers-per-address", "8"});
  LoopbackFlood flood(host_->port());
  for (int i = 0; i < 40; ++i) flood.open("127.0.0.2", helloBytes());
  EXPECT_TRUE(host_->waitForLog("turned away: more than 8 links from 127.0.0.2", 32)) << host_->log();
  EXPECT_GE(flood.waitClosedByHost(32), 32);
  EXPECT_LE(flood.closedByHost(), 32) << "the first eight stay";
  long rss = host_->rssKiB();
  report("40 links from one address", rss, honestCaller());
}

// Links that never log in from many addresses: past the bound the oldest of
// them is closed, so a newcomer always gets in.
TEST_F(HostBounds, LinksNotLoggedInMakeRoomOldestFirst) {
  serve({"--max-callers-logging-in", "20"});
  LoopbackFlood flood(host_->port());
  EXPECT_EQ(flood.openFrom(1, 100, helloBytes()), 100);
  EXPECT_TRUE(host_->waitForLog("pre-login limit of 20 reached: closing the oldest link not logged in", 80))
      << host_->log();
  EXPECT_GE(flood.waitClosedByHost(80), 80);
  long rss = host_->rssKiB();
  report("100 idle links from 100 addresses", rss, honestCaller());
}

TEST_F(HostBounds, TotalBoundClosesLinksNotLoggedInAndSparesCallersWhoAre) {
  serve({"--max-callers", "30"});
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  LoopbackFlood flood(host_->port());
  EXPECT_EQ(flood.openFrom(2, 100, helloBytes()), 100);
  EXPECT_TRUE(host_->waitForLog("connection limit of 30 reached: closing the oldest link not logged in", 71))
      << host_->log();
  long rss = host_->rssKiB();
  report("100 idle links against a total of 30", rss, honestCaller());
  alice->sendPlug(g.start.instance, smOpen);
  EXPECT_EQ(alice->nextPlugCode(), smOpenAck) << "the logged-in caller stays";
}

TEST_F(HostBounds, HostFullOfLoggedInCallersTurnsNewcomersAway) {
  serve({"--max-callers", "2"});
  auto alice = loggedIn("alice", kAlicePassword);
  auto bob = loggedIn("bob", kBobPassword);
  TestTerminal third(host_->port());
  EXPECT_FALSE(third.up());
  EXPECT_TRUE(host_->waitForLog("turned away: the host is full (2 links)")) << host_->log();
  alice->send(net::StartGame{});
  auto manifest = alice->next();
  EXPECT_TRUE(manifest && std::holds_alternative<net::Manifest>(*manifest));
}

// With too few descriptors the accepts fail; the host pauses them instead of
// spinning, serves who is there, and accepts again once descriptors are free.
TEST_F(HostBounds, OutOfDescriptorsPausesAcceptsAndRecovers) {
  serve({"--max-callers", "1000", "--max-callers-per-address", "1000"}, 160);
  std::string log = host_->log();
  EXPECT_NE(log.find("descriptor limit 160 (raised from 80) allows 96 callers"), std::string::npos) << log;
  EXPECT_NE(log.find("max-callers 1000 is more than the descriptor limit allows (96)"), std::string::npos) << log;
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  {
    LoopbackFlood flood(host_->port());
    flood.openFrom(3, 250, helloBytes());
    ASSERT_TRUE(host_->waitForLog("accept failed: Too many open files; pausing accepts")) << host_->log();
    long cpuBefore = host_->cpuMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long cpu = host_->cpuMillis() - cpuBefore;
    EXPECT_LT(cpu, 500) << "the host spins on failing accepts: " << cpu << " ms of processor time in 1500 ms";
    alice->sendPlug(g.start.instance, smOpen);
    EXPECT_EQ(alice->nextPlugCode(), smOpenAck) << "the logged-in caller is served";
    std::cout << "[figures] out of descriptors: host used " << cpu << " ms of processor time in 1500 ms\n";
  }
  EXPECT_TRUE(host_->waitForLog("accepting again after")) << host_->log();
  long rss = host_->rssKiB();
  report("250 links against 160 descriptors", rss, honestCaller());
}

}  // namespace
}  // namespace dm::host::test
