/*
 * Drives the login throttle through its cycle: arrive() gives a verdict for an address and
 * account, and an admitted attempt stays pending until judged() or abandoned() closes it. A
 * failure starts a wait that later arrivals run into, while a success clears the record. Time is
 * passed in as an argument, so the tests step through minutes without sleeping.
 */
#include "host/login_throttle.h"

#include <gtest/gtest.h>

namespace dm::host {
namespace {

using namespace std::chrono_literals;
using SteadyClock = LoginThrottle::SteadyClock;
using Verdict = LoginThrottle::Verdict;

LoginThrottle::Policy policy(std::size_t maxKeys = 100) {
  return {.firstDelay = 500ms, .maxDelay = 4000ms, .forgetAfter = 60s, .maxKeys = maxKeys};
}

TEST(LoginThrottle, EachFailureDoublesTheWaitUpToTheCeiling) {
  LoginThrottle t(policy());
  SteadyClock::time_point now{};
  std::chrono::milliseconds expected[] = {500ms, 1000ms, 2000ms, 4000ms, 4000ms};
  for (auto e : expected) {
    ASSERT_EQ(t.arrive("10.0.0.1", "alice", now).verdict, Verdict::Admit);
    t.judged("10.0.0.1", "alice", false, now);
    // Arriving 100 ms into a 2000 ms wait reports 1900 ms left. Being held does not lengthen the
    // wait, since the next round is admitted exactly when it ends.
    auto held = t.arrive("10.0.0.1", "alice", now + 100ms);
    EXPECT_EQ(held.verdict, Verdict::Throttled);
    EXPECT_EQ(held.wait, e - 100ms);
    now += e;
  }
}

// One check pending per address and per account, whichever link it comes on.
TEST(LoginThrottle, OneCheckAtATimePerAddressAndPerAccount) {
  LoginThrottle t(policy());
  SteadyClock::time_point now{};
  struct Case {
    const char* address;
    const char* account;
    Verdict verdict;
  };
  Case cases[] = {
      {"10.0.0.1", "alice", Verdict::Admit},
      {"10.0.0.1", "bob", Verdict::Busy},    // same address
      {"10.0.0.2", "alice", Verdict::Busy},  // same account
      {"10.0.0.2", "bob", Verdict::Admit},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.arrive(c.address, c.account, now).verdict, c.verdict) << c.address << c.account;
  // Judging closes alice's pending check, so the next arrival meets the failure's wait instead of
  // Busy, even from a new address.
  t.judged("10.0.0.1", "alice", false, now);
  EXPECT_EQ(t.arrive("10.0.0.3", "alice", now).verdict, Verdict::Throttled) << "the account's failure counts";
}

// Attempts count when they arrive, answered or not.
TEST(LoginThrottle, AttemptsCountFromArrival) {
  LoginThrottle t(policy());
  SteadyClock::time_point now{};
  EXPECT_EQ(t.attemptsFrom("10.0.0.1"), 0);
  t.arrive("10.0.0.1", "alice", now);
  t.arrive("10.0.0.1", "alice", now);
  t.arrive("10.0.0.1", "bob", now);
  // The second and third arrivals come while the first check is still pending, yet they count too.
  EXPECT_EQ(t.attemptsFrom("10.0.0.1"), 3);
  t.abandoned("10.0.0.1", "alice");
  EXPECT_EQ(t.arrive("10.0.0.1", "alice", now).verdict, Verdict::Admit) << "an abandoned check is no failure";
}

TEST(LoginThrottle, SuccessAndTimeForget) {
  LoginThrottle t(policy());
  SteadyClock::time_point now{};
  t.arrive("a", "alice", now);
  t.judged("a", "alice", false, now);
  // 59 s is past the 500 ms wait but within the 60 s memory, so the next failure counts as the
  // second. Its wait is 1000 ms, which still holds at 700 ms.
  EXPECT_EQ(t.arrive("a", "alice", now + 59s).verdict, Verdict::Admit) << "the wait is over";
  t.judged("a", "alice", false, now + 59s);
  EXPECT_EQ(t.arrive("a", "alice", now + 59s + 700ms).verdict, Verdict::Throttled) << "second failure: 1 s";
  // The last failure was at 59 s, 141 s earlier and beyond the 60 s memory.
  EXPECT_EQ(t.arrive("a", "alice", now + 200s).verdict, Verdict::Admit) << "old failures no longer count";
  t.judged("a", "alice", true, now + 200s);
  EXPECT_EQ(t.attemptsFrom("a"), 0);
  EXPECT_EQ(t.arrive("a", "alice", now + 200s).verdict, Verdict::Admit);
}

TEST(LoginThrottle, AFloodOfNamesIsBounded) {
  LoginThrottle t(policy(3));
  SteadyClock::time_point now{};
  t.arrive("a", "first", now);
  t.judged("a", "first", false, now);
  for (int i = 0; i < 10; ++i) {
    auto at = now + std::chrono::seconds(i + 1);
    t.arrive("b" + std::to_string(i), "name" + std::to_string(i), at);
    t.judged("b" + std::to_string(i), "name" + std::to_string(i), false, at);
  }
  EXPECT_EQ(t.arrive("c", "first", now + 10s).verdict, Verdict::Admit) << "the stalest record made room";
  // name9 failed at this very moment, so its record is the newest and must survive the bound of
  // three.
  EXPECT_EQ(t.arrive("d", "name9", now + 10s).verdict, Verdict::Throttled);
}

}  // namespace
}  // namespace dm::host
