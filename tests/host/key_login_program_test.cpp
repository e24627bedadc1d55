// Key logins through the real host program on loopback: the challenge that
// one signature answers once, on one link; signatures and keys the host must
// refuse, counted by the login throttle; the bound on keys per account.
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <thread>

#include "net/login_key.h"
#include "tests/host/host_program_fixture.h"
#include "tests/host/test_login_key.h"

namespace dm::host::test {
namespace {

using namespace std::chrono_literals;

class KeyLogins : public HostProgram {
 protected:
  std::unique_ptr<TestTerminal> link() {
    auto t = std::make_unique<TestTerminal>(host_->port(), net::TransportChoice::Auto, net::kKeyLoginVersion);
    EXPECT_TRUE(t->up());
    return t;
  }

  // What the host answers a KeyRegister from a caller logged in with the password.
  net::KeyRegisterResult registerKey(const std::string& user, const std::string& password, const TestKey& key) {
    auto t = loggedIn(user, password, net::kKeyLoginVersion);
    t->send(net::KeyRegister{key.publicKey});
    auto m = t->next();
    EXPECT_TRUE(m && std::holds_alternative<net::KeyRegisterResult>(*m)) << host_->log();
    return m && std::holds_alternative<net::KeyRegisterResult>(*m) ? std::get<net::KeyRegisterResult>(*m)
                                                                   : net::KeyRegisterResult{};
  }

  net::LoginChallenge challenge(TestTerminal& t, const std::string& user, const TestKey& key) {
    t.send(net::KeyLoginBegin{user, key.publicKey});
    auto m = t.next();
    EXPECT_TRUE(m && std::holds_alternative<net::KeyChallenge>(*m)) << host_->log();
    return m && std::holds_alternative<net::KeyChallenge>(*m) ? std::get<net::KeyChallenge>(*m).challenge
                                                              : net::LoginChallenge{};
  }

  // The host's answer to `signature` for the challenge of `t`.
  std::optional<net::Message> answer(TestTerminal& t, const net::LoginSignature& signature) {
    t.send(net::KeyLogin{signature});
    return t.next();
  }

  // A key login on `t` that waits as long as the host says while it holds the
  // login back (earlier refusals from this address count); the last answer.
  std::optional<net::Message> keyLogInAsTold(TestTerminal& t, const std::string& user, const TestKey& key) {
    std::optional<net::Message> m;
    for (int tries = 0; tries < 6; ++tries) {
      m = answer(t, key.sign(challenge(t, user, key), user));
      if (!m || !std::holds_alternative<net::LoginRetry>(*m)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::get<net::LoginRetry>(*m).retryAfterMs + 20));
    }
    return m;
  }

  static net::LoginStatus statusOf(const std::optional<net::Message>& m) {
    EXPECT_TRUE(m && std::holds_alternative<net::LoginResult>(*m));
    return m && std::holds_alternative<net::LoginResult>(*m) ? std::get<net::LoginResult>(*m).status
                                                             : net::LoginStatus::Busy;
  }

  TestKey key_;
};

TEST_F(KeyLogins, ASignatureAnswersItsOwnLinksChallengeOnce) {
  serve();
  ASSERT_EQ(registerKey("alice", kAlicePassword, key_).outcome, net::KeyRegistration::Added);

  auto first = link();
  const net::LoginChallenge c1 = challenge(*first, "alice", key_);
  const net::LoginSignature s1 = key_.sign(c1, "alice");
  auto accepted = answer(*first, s1);
  EXPECT_EQ(statusOf(accepted), net::LoginStatus::Accepted) << host_->log();

  // Replayed on another link, the signature meets that link's challenge.
  auto second = link();
  const net::LoginChallenge c2 = challenge(*second, "alice", key_);
  EXPECT_NE(c1, c2);
  auto replayed = answer(*second, s1);
  EXPECT_EQ(statusOf(replayed), net::LoginStatus::Refused) << host_->log();
  EXPECT_NE(host_->log().find("the signature does not fit this link's challenge"), std::string::npos) << host_->log();

  // Sent again on its own link, the challenge is spent.
  auto third = link();
  EXPECT_EQ(statusOf(keyLogInAsTold(*third, "alice", key_)), net::LoginStatus::Accepted) << host_->log();
  third->send(net::KeyLogin{net::LoginSignature{}});
  auto closing = third->next();
  EXPECT_TRUE(closing && std::holds_alternative<net::Error>(*closing));
  EXPECT_TRUE(host_->waitForLog("KeyLogin frame out of order")) << host_->log();
}

TEST_F(KeyLogins, ATamperedSignatureIsAFailedLoginForTheThrottle) {
  serve();
  ASSERT_EQ(registerKey("alice", kAlicePassword, key_).outcome, net::KeyRegistration::Added);
  auto t = link();
  net::LoginSignature bad = key_.sign(challenge(*t, "alice", key_), "alice");
  bad[10] ^= 0x01;
  EXPECT_EQ(statusOf(answer(*t, bad)), net::LoginStatus::Refused);

  // The right signature right after it is held back, as after a wrong password.
  auto held = answer(*t, key_.sign(challenge(*t, "alice", key_), "alice"));
  ASSERT_TRUE(held && std::holds_alternative<net::LoginRetry>(*held)) << host_->log();
  const auto& retry = std::get<net::LoginRetry>(*held);
  EXPECT_EQ(retry.reason, net::RetryReason::Throttled);
  std::this_thread::sleep_for(std::chrono::milliseconds(retry.retryAfterMs + 50));
  EXPECT_EQ(statusOf(answer(*t, key_.sign(challenge(*t, "alice", key_), "alice"))), net::LoginStatus::Accepted)
      << host_->log();
}

TEST_F(KeyLogins, AKeyOnlyProvesTheAccountThatHoldsIt) {
  serve();
  TestKey unregistered;
  ASSERT_EQ(registerKey("alice", kAlicePassword, key_).outcome, net::KeyRegistration::Added);
  struct Case {
    const char* name;
    std::string user;
    const TestKey* key;
  } cases[] = {
      {"alice's key for bob", "bob", &key_},
      {"a key nobody registered", "alice", &unregistered},
      {"no such account", "nobody", &key_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = link();
    auto m = keyLogInAsTold(*t, c.user, *c.key);
    EXPECT_EQ(statusOf(m), net::LoginStatus::Refused);
    if (m && std::holds_alternative<net::LoginResult>(*m)) {
      EXPECT_EQ(std::get<net::LoginResult>(*m).text, "the host does not take this key for that account");
    }
  }
  EXPECT_NE(host_->log().find("the account holds no key " + net::loginKeyFingerprint(unregistered.publicKey)),
            std::string::npos)
      << host_->log();
}

TEST_F(KeyLogins, KeysPerAccountAreBoundedAndAddedOnlyAfterAPassword) {
  serve({"--max-keys-per-account", "2"});
  TestKey second, third, bobs;
  EXPECT_EQ(registerKey("alice", kAlicePassword, key_).outcome, net::KeyRegistration::Added);
  EXPECT_EQ(registerKey("alice", kAlicePassword, second).outcome, net::KeyRegistration::Added);
  EXPECT_EQ(registerKey("alice", kAlicePassword, key_).outcome, net::KeyRegistration::Known) << "held, at the bound";
  net::KeyRegisterResult past = registerKey("alice", kAlicePassword, third);
  EXPECT_EQ(past.outcome, net::KeyRegistration::Refused);
  EXPECT_NE(past.text.find("holds 2 keys already"), std::string::npos) << past.text;
  EXPECT_NE(host_->log().find("the account holds 2 keys already (--max-keys-per-account)"), std::string::npos)
      << host_->log();
  ToolResult keys = runHostTool({"users", "keys", "alice", "--data", data()});
  EXPECT_EQ(keys.status, 0);
  EXPECT_NE(keys.out.find(net::loginKeyFingerprint(second.publicKey)), std::string::npos) << keys.out;
  EXPECT_EQ(keys.out.find(net::loginKeyFingerprint(third.publicKey)), std::string::npos) << keys.out;

  // bob has room for another key, but not through a key login.
  EXPECT_EQ(registerKey("bob", kBobPassword, bobs).outcome, net::KeyRegistration::Added) << "an account's own bound";
  auto t = link();
  ASSERT_EQ(statusOf(keyLogInAsTold(*t, "bob", bobs)), net::LoginStatus::Accepted);
  t->send(net::KeyRegister{third.publicKey});
  auto m = t->next();
  ASSERT_TRUE(m && std::holds_alternative<net::KeyRegisterResult>(*m));
  EXPECT_EQ(std::get<net::KeyRegisterResult>(*m).outcome, net::KeyRegistration::Refused);
  EXPECT_EQ(runHostTool({"users", "keys", "bob", "--data", data()}).out.find(net::loginKeyFingerprint(third.publicKey)),
            std::string::npos);
}

// A terminal that spoke an older protocol in its Hello has no key logins.
TEST_F(KeyLogins, KeyFramesNeedTheProtocolThatHasThem) {
  serve();
  TestTerminal t(host_->port(), net::TransportChoice::Auto, net::kResultNoticeVersion);
  ASSERT_TRUE(t.up());
  t.send(net::KeyLoginBegin{"alice", key_.publicKey});
  auto closing = t.next();
  EXPECT_TRUE(closing && std::holds_alternative<net::Error>(*closing));
  EXPECT_TRUE(host_->waitForLog("KeyLoginBegin frame out of order")) << host_->log();
}

}  // namespace
}  // namespace dm::host::test
