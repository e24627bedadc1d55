#include "host/login_throttle.h"

#include <gtest/gtest.h>

namespace dm::host {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

TEST(LoginThrottle, EachFailureDoublesTheWaitUpToTheCeiling) {
  LoginThrottle t({.firstDelay = 500ms, .maxDelay = 4000ms, .forgetAfter = 60s, .maxKeys = 100});
  Clock::time_point now{};
  std::chrono::milliseconds expected[] = {500ms, 1000ms, 2000ms, 4000ms, 4000ms};
  EXPECT_EQ(t.delayFor("10.0.0.1", "alice", now), 0ms);
  for (auto e : expected) {
    t.failed("10.0.0.1", "alice", now);
    EXPECT_EQ(t.delayFor("10.0.0.1", "alice", now), e);
  }
}

TEST(LoginThrottle, CountsPerAddressAndPerAccount) {
  LoginThrottle t;
  Clock::time_point now{};
  t.failed("10.0.0.1", "alice", now);
  t.failed("10.0.0.1", "alice", now);
  EXPECT_EQ(t.delayFor("10.0.0.1", "bob", now), 1000ms) << "same address, other account";
  EXPECT_EQ(t.delayFor("10.0.0.2", "alice", now), 1000ms) << "other address, same account";
  EXPECT_EQ(t.delayFor("10.0.0.2", "bob", now), 0ms);
}

TEST(LoginThrottle, SuccessAndTimeForget) {
  LoginThrottle t({.firstDelay = 500ms, .maxDelay = 8000ms, .forgetAfter = 60s, .maxKeys = 100});
  Clock::time_point now{};
  t.failed("a", "alice", now);
  EXPECT_EQ(t.delayFor("a", "alice", now + 59s), 500ms);
  EXPECT_EQ(t.delayFor("a", "alice", now + 60s), 0ms);
  t.failed("a", "alice", now + 61s);
  EXPECT_EQ(t.delayFor("a", "alice", now + 61s), 500ms) << "old failures no longer count";
  t.succeeded("a", "alice");
  EXPECT_EQ(t.delayFor("a", "alice", now + 61s), 0ms);
}

TEST(LoginThrottle, AFloodOfNamesIsBounded) {
  LoginThrottle t({.firstDelay = 500ms, .maxDelay = 8000ms, .forgetAfter = 600s, .maxKeys = 3});
  Clock::time_point now{};
  t.failed("a", "first", now);
  for (int i = 0; i < 10; ++i) t.failed("a", "name" + std::to_string(i), now + std::chrono::seconds(i + 1));
  EXPECT_EQ(t.delayFor("b", "first", now + 20s), 0ms) << "the stalest record made room";
  EXPECT_EQ(t.delayFor("b", "name9", now + 20s), 500ms);
}

}  // namespace
}  // namespace dm::host
