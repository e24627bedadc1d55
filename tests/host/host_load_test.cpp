// drawmaster-host under many callers at once, on loopback: the sanitizer build
// of this test is where faults between the host's threads show.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/host/host_program_fixture.h"

namespace dm::host::test {
namespace {

constexpr int kAccounts = 10;
constexpr int kConcurrentLogins = 50;

TEST_F(HostProgram, FiftyConcurrentLoginsAllGetIn) {
  for (int i = 0; i < kAccounts; ++i) addUser("player" + std::to_string(i), "password of player " + std::to_string(i));
  // Fifty hashes queue behind a few threads: on a loaded machine the last login
  // comes long after the default deadline, which is not what this test is about.
  serve({"--max-callers-per-address", std::to_string(kConcurrentLogins), "--login-timeout", "2m"});
  std::atomic<int> accepted{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kConcurrentLogins; ++i) {
    callers.emplace_back([&, i] {
      int account = i % kAccounts;
      TestTerminal t(host_->port());
      if (!t.up()) return;
      net::LoginResult r =
          t.loginAsTold("player" + std::to_string(account), "password of player " + std::to_string(account));
      if (r.status == LoginStatus::Accepted) ++accepted;
    });
  }
  for (auto& c : callers) c.join();
  EXPECT_EQ(accepted.load(), kConcurrentLogins) << host_->log();
  EXPECT_TRUE(host_->waitForLog("logged in (password)", kConcurrentLogins)) << host_->log();
  EXPECT_EQ(host_->stop(), 0) << host_->log();
  EXPECT_EQ(host_->log().find("Sanitizer"), std::string::npos) << host_->log();
}

}  // namespace
}  // namespace dm::host::test
