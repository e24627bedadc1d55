// drawmaster-host driven past each of its bounds by a flood on loopback, while
// an honest caller logs in at the first try and keeps getting its answers.
// Each test prints the host's memory under the flood and the honest caller's
// login time and slowest round trip.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tests/host/host_program_fixture.h"
#include "tests/host/login_flood.h"
#include "tests/host/loopback_flood.h"
#include "tests/net/raw_client.h"

namespace dm::host::test {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

net::Bytes helloBytes() { return net::encodeFrame(net::Hello{net::kProtocolVersion, "flood"}); }

// A frame header announcing `length` bytes of `kind`, without the body.
net::Bytes header(net::FrameKind kind, std::uint32_t length) {
  net::Bytes b{static_cast<std::uint8_t>(kind)};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  return b;
}

net::Bytes plugFrame(std::uint32_t inst, std::uint16_t code, std::uint16_t score) {
  TPlugMessage m = makePlugMessage(code, score);
  return net::encodeFrame(net::PlugData{inst, net::Bytes(m.data(), m.data() + m.length)});
}

int occurrences(const std::string& log, const std::string& text) {
  int n = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// The log line holding `text`, from the caller it names on ("caller 3 alice@...").
std::string lineOf(const std::string& log, const std::string& text) {
  auto at = log.find(text);
  if (at == std::string::npos) return {};
  auto begin = log.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  auto caller = log.find("caller ", begin);
  return log.substr(caller, log.find('\n', at) - caller);
}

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

// With too few descriptors the accepts stop short of the spare ones; the host
// pauses them instead of spinning, serves who is there (writing a game's
// result takes descriptors of its own), and accepts again once links are gone.
TEST_F(HostBounds, OutOfDescriptorsPausesAcceptsAndRecovers) {
  serve({"--max-callers", "1000", "--max-callers-per-address", "1000", "--spare-descriptors", "12"}, 160);
  std::string log = host_->log();
  EXPECT_NE(log.find("descriptor limit 160 (raised from 80) allows 96 callers"), std::string::npos) << log;
  EXPECT_NE(log.find("max-callers 1000 is more than the descriptor limit allows (96)"), std::string::npos) << log;
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  {
    LoopbackFlood flood(host_->port());
    flood.openFrom(3, 250, helloBytes());
    ASSERT_TRUE(host_->waitForLog("accept failed: it would leave fewer than 12 descriptors spare; pausing accepts"))
        << host_->log();
    long cpuBefore = host_->cpuMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long cpu = host_->cpuMillis() - cpuBefore;
    EXPECT_LT(cpu, 500) << "the host spins on failing accepts: " << cpu << " ms of processor time in 1500 ms";
    alice->sendPlug(g.start.instance, smOpen);
    EXPECT_EQ(alice->nextPlugCode(), smOpenAck) << "the logged-in caller is served";
    alice->sendPlug(g.start.instance, smScore, 4321);
    EXPECT_EQ(alice->nextPlugCode(), smScoreAck);
    alice->sendPlug(g.start.instance, smClose);
    EXPECT_EQ(alice->nextPlugCode(), smCloseAck);
    alice->send(net::InstanceEnd{g.start.instance});
    EXPECT_TRUE(host_->waitForLog("result recorded: alice 4321, place 1")) << host_->log();
    EXPECT_EQ(topTen().entries[0].Score(), 4321);
    std::cout << "[figures] out of descriptors: host used " << cpu << " ms of processor time in 1500 ms\n";
  }
  EXPECT_TRUE(host_->waitForLog("accepting again after")) << host_->log();
  long rss = host_->rssKiB();
  report("250 links against 160 descriptors", rss, honestCaller());
}

struct HeaderCase {
  const char* what;
  net::Bytes bytes;
  const char* reason;  // nullptr: the host waits for the rest
};

// Before login a frame may carry only what Hello and Login need: a larger one
// is refused as soon as its header is in, and one that fits costs its size.
TEST_F(HostBounds, FramesBeforeLoginAreBoundedAtTheirHeader) {
  serve();
  net::Bytes hello = helloBytes();
  net::Bytes bigLogin = hello, fullLogin = hello;
  net::Bytes loginHeader = header(net::FrameKind::Login, 262144), fitting = header(net::FrameKind::Login, 4096);
  bigLogin.insert(bigLogin.end(), loginHeader.begin(), loginHeader.end());
  fullLogin.insert(fullLogin.end(), fitting.begin(), fitting.end());
  HeaderCase cases[] = {
      {"Hello and a 256 KiB Login header", bigLogin, "Login frame of 262144 bytes exceeds the limit of 4096"},
      {"a 5000-byte Hello header", header(net::FrameKind::Hello, 5000),
       "Hello frame of 5000 bytes exceeds the limit of 4096"},
      {"Hello and a 4096-byte Login header", fullLogin, nullptr},
  };
  int second = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackFlood flood(host_->port());
    EXPECT_EQ(flood.openFrom(second++, 300, c.bytes), 300);
    if (c.reason) {
      EXPECT_TRUE(host_->waitForLog(c.reason, 300)) << host_->log();
      EXPECT_EQ(flood.waitClosedByHost(300), 300);
    } else {
      EXPECT_TRUE(host_->waitForLog("says hello: flood", 300)) << host_->log();
      EXPECT_EQ(flood.closedByHost(), 0);
    }
    long rss = host_->rssKiB();
    report((std::string("300 links sending ") + c.what).c_str(), rss, honestCaller());
  }
}

// After login a frame may be large, but the host spends memory on the bytes
// that have come, not on the length a header announces.
TEST_F(HostBounds, InputGrowsWithTheBytesThatArriveNotWithTheAnnouncedLength) {
  constexpr int kCallers = 40;
  constexpr std::uint32_t kAnnounced = 250000;
  serve({"--max-callers-per-address", "64"});
  std::vector<std::unique_ptr<net::test::RawClient>> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.push_back(std::make_unique<net::test::RawClient>(host_->port()));
    ASSERT_TRUE(net::test::rawLogin(*callers.back(), "alice", kAlicePassword)) << host_->log();
  }
  long before = host_->rssKiB();
  net::Bytes start = header(net::FrameKind::PlugData, kAnnounced);
  start.resize(start.size() + 16);
  for (auto& c : callers) c->write(start);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long grown = host_->rssKiB() - before;
  EXPECT_LT(grown, kCallers * static_cast<long>(kAnnounced) / 1024 / 2)
      << "the host grew by " << grown << " KiB for " << kCallers << " frames of 16 bytes so far";
  report("40 logged-in callers announcing 250000-byte frames", host_->rssKiB(), honestCaller());
  std::cout << "[figures] input: host grew by " << grown << " KiB for " << kCallers << " announced frames\n";
}

struct BacklogCase {
  const char* what;
  std::vector<std::string> flags;
  const char* reason;
};

// A caller that sends requests and never reads their answers is dropped, by
// the output bound or by the write timeout, and its game ends as a drop does.
TEST_F(HostBounds, CallerThatDoesNotReadIsDroppedAndItsGameEnds) {
  BacklogCase cases[] = {
      {"output bound",
       {"--max-queued-output", "262144"},
       "more than 262144 bytes of output queued: the other side does not read"},
      {"write timeout",
       {"--max-queued-output", "268435456", "--write-timeout", "1s"},
       "a write did not complete within 1000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host_.reset();
    serve(c.flags);
    {
      auto warm = loggedIn("alice", kAlicePassword);
      ASSERT_TRUE(warm->startGame(cache("alice")).started);
    }
    net::test::RawClient raw(host_->port(), 4096);
    ASSERT_TRUE(net::test::rawLogin(raw, "alice", kAlicePassword));
    raw.send(net::StartGame{});
    ASSERT_TRUE(raw.receive());  // Manifest
    raw.send(TestTerminal::cacheReport(cache("alice")));
    auto start = raw.receive();
    ASSERT_TRUE(start && std::holds_alternative<net::GameStart>(*start));
    std::uint32_t game = std::get<net::GameStart>(*start).instance;
    net::Bytes requests;
    for (int i = 0; i < 100000; ++i) {
      net::Bytes f = plugFrame(game, smScore, static_cast<std::uint16_t>(1000 + i % 1000));
      requests.insert(requests.end(), f.begin(), f.end());
    }
    raw.write(requests);
    long rss = host_->rssKiB();
    report((std::string("a caller that does not read, ") + c.what).c_str(), rss, honestCaller());
    ASSERT_TRUE(host_->waitForLog(c.reason)) << host_->log();
    std::string dropped = lineOf(host_->log(), c.reason);
    std::string who = dropped.substr(0, dropped.find(": link closed"));
    EXPECT_TRUE(host_->waitForLog(who + " inst " + std::to_string(game) + " (pitboss.dll): the caller's link dropped"))
        << host_->log();
    EXPECT_EQ(topTen().entries[0].Handle(), "alice");
    EXPECT_GE(topTen().entries[0].Score(), 1000) << "the last score before the drop is recorded";
    EXPECT_EQ(occurrences(host_->log(), who + ": the game reports a score of "), 1) << "one line a game";
    EXPECT_NE(host_->log().find(who + ": the game reports a score of 1000 credits"), std::string::npos);
  }
}

// A terminal that asks for the Top Ten over and over while its dialog is open
// gets one viewer; once the dialog is closed, the next request starts another.
TEST_F(HostBounds, OneTopTenViewerPerCaller) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  constexpr int kRequests = 2000;
  for (int i = 0; i < kRequests; ++i) alice->sendPlug(g.start.instance, smTopTen);
  int acks = 0, dialogs = 0;
  std::uint32_t viewer = 0;
  while (acks < kRequests) {
    auto m = alice->next();
    ASSERT_TRUE(m) << "after " << acks << " acks";
    if (auto* d = std::get_if<net::DialogShow>(&*m)) {
      ++dialogs;
      viewer = d->instance;
    } else if (std::holds_alternative<net::PlugData>(*m)) {
      ++acks;
    }
  }
  long rss = host_->rssKiB();
  report("2000 Top Ten requests from one caller", rss, honestCaller());
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(occurrences(host_->log(), "topboard.dll runs for this caller already: further requests are ignored"), 1)
      << host_->log();
  alice->send(net::DialogClosed{viewer, 1});
  auto ended = alice->next();
  ASSERT_TRUE(ended && std::holds_alternative<net::InstanceEnd>(*ended));
  alice->sendPlug(g.start.instance, smTopTen);
  EXPECT_EQ(alice->nextPlugCode(), smTopTenAck);
  auto again = alice->next();
  ASSERT_TRUE(again && std::holds_alternative<net::DialogShow>(*again));
  EXPECT_NE(std::get<net::DialogShow>(*again).instance, viewer);
}

// HostStartPlug starts only what the startable list names.
TEST_F(HostBounds, HostStartPlugStartsOnlyModulesOnTheList) {
  serve({"--startable-modules", "pitboss.dll"});
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  alice->sendPlug(g.start.instance, smTopTen);
  EXPECT_EQ(alice->nextPlugCode(), smTopTenAck);
  EXPECT_TRUE(
      host_->waitForLog("HostStartPlug refused: 'topboard.dll' is not on the list of modules that may be started"))
      << host_->log();
  alice->sendPlug(g.start.instance, smOpen);
  EXPECT_EQ(alice->nextPlugCode(), smOpenAck) << "no dialog came between";
}

// Wrong passwords from 1,000 addresses at full speed: the honest caller, whose
// address has tried nothing, gets its password checked ahead of them and logs
// in at the first try; the flood is told when to come back.
TEST_F(HostBounds, LoginFloodFromManyAddressesLeavesAnHonestCallerItsFirstTry) {
  serve({"--max-callers-logging-in", "2000", "--hash-threads", "2", "--hash-queue", "16"});
  LoginFlood flood(host_->port(), 20, 1000);
  flood.start(std::chrono::seconds(20));
  // Past the first wave (each address's first try, as new as the honest one's)
  // every queued check comes from an address that has tried before.
  ASSERT_TRUE(host_->waitForLog("login refused (password) for 'nobody", 40)) << "the flood is under way";
  ASSERT_TRUE(host_->waitForLog("places for password checks are all taken")) << "the flood fills the queue";
  long rss = host_->rssKiB();
  Figures honest = honestCaller();
  LoginFloodCounts counts = flood.stop();
  report("wrong passwords from 1000 addresses", rss, honest);
  std::cout << "[figures] login flood: " << counts.connects << " connects, " << counts.refused << " refused, "
            << counts.busy << " busy, " << counts.throttled << " throttled, longest retry " << counts.longestRetryMs
            << " ms\n";
  EXPECT_GT(counts.busy, 0);
  EXPECT_GT(counts.throttled, 0);
  EXPECT_GT(counts.longestRetryMs, 0u) << "a busy or throttled login is told when to retry";
}

// Sixteen links from one address guessing one account's password get no more
// guesses checked than one link would: one check at a time, each failure
// doubling the wait, and every attempt counted from its arrival.
TEST_F(HostBounds, ParallelLinksGuessNoFasterThanOne) {
  serve();
  std::vector<std::unique_ptr<LoginFlood>> links;
  for (int i = 0; i < 16; ++i) {
    links.push_back(std::make_unique<LoginFlood>(host_->port(), 5, 1, "alice"));
    links.back()->start(std::chrono::milliseconds(2500));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  LoginFloodCounts all;
  for (auto& l : links) {
    LoginFloodCounts c = l->stop();
    all.refused += c.refused;
    all.busy += c.busy;
    all.throttled += c.throttled;
  }
  int checked = occurrences(host_->log(), "login refused (password) for 'alice'");
  // Waits of 0.5, 1 and 2 s after the first three failures leave room for four checks in 2.5 s.
  EXPECT_LE(checked, 4) << "guesses checked in 2.5 s by 16 links";
  EXPECT_GE(checked, 2);
  EXPECT_GT(all.busy + all.throttled, 16) << "the others were told to wait";
  std::cout << "[figures] 16 links guessing: " << checked << " checked, " << all.busy << " busy, " << all.throttled
            << " throttled\n";
  long rss = host_->rssKiB();
  report("16 links from one address guessing alice's password", rss, honestCaller());
}

// A login sent again before the time the host named counts as a failed
// attempt; enough of them close the link.
TEST_F(HostBounds, LoginsSentBeforeTheirTimeCountAsFailures) {
  serve({"--login-attempts", "3"});
  net::test::RawClient raw(host_->port());
  raw.send(net::Hello{net::kProtocolVersion, "hasty"});
  ASSERT_TRUE(raw.receive());
  raw.send(net::Login{net::LoginMethod::Password, "alice", "wrong once"});
  auto refused = raw.receive();
  ASSERT_TRUE(refused && std::holds_alternative<net::LoginResult>(*refused));
  for (int i = 0; i < 2; ++i) {
    raw.send(net::Login{net::LoginMethod::Password, "alice", "wrong again"});
    auto retry = raw.receive();
    ASSERT_TRUE(retry && std::holds_alternative<net::LoginRetry>(*retry)) << i;
    EXPECT_GT(std::get<net::LoginRetry>(*retry).retryAfterMs, 0u);
  }
  raw.send(net::Login{net::LoginMethod::Password, "alice", kAlicePassword});
  auto error = raw.receive();
  ASSERT_TRUE(error && std::holds_alternative<net::Error>(*error));
  EXPECT_EQ(std::get<net::Error>(*error).text, "too many failed logins");
  EXPECT_TRUE(host_->waitForLog("before the host said to try again", 2)) << host_->log();
}

}  // namespace
}  // namespace dm::host::test
