// The host program on loopback with a fresh data folder holding two accounts,
// alice and bob, for tests that drive it through its own listening socket.
#ifndef DM_TESTS_HOST_HOST_PROGRAM_FIXTURE_H
#define DM_TESTS_HOST_HOST_PROGRAM_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/top_ten_table.h"
#include "tests/host/host_process.h"
#include "tests/host/test_terminal.h"

namespace dm::host::test {

namespace fs = std::filesystem;
using net::LoginStatus;

inline constexpr char kAlicePassword[] = "correct horse battery";
inline constexpr char kBobPassword[] = "staple gun 4ever";

// Each test gets its own data folder from SetUp(), but no running host: a test first prepares
// files or accounts, then calls serve(), and only then loggedIn() and playWithScore(), which use
// host_.
class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time apart; anything left under the
    // same name is cleared first.
    root_ = fs::temp_directory_path() / ("dm-host-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // The child processes inherit XDG_CONFIG_HOME, so an empty folder here keeps the settings of
    // the user running the tests out of them.
    fs::create_directories(root_ / "config");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ToolResult init = runHostTool({"init", "--data", data(), "--bundle", DM_BUNDLE_DIR});
    ASSERT_EQ(init.status, 0) << init.out;
    addUser("alice", kAlicePassword);
    addUser("bob", kBobPassword);
  }
  void TearDown() override {
    // The host goes first, because it still writes to the data folder while it shuts down.
    host_.reset();
    fs::remove_all(root_);
  }

  void addUser(const std::string& name, const std::string& password) {
    std::string file = (root_ / (name + ".pw")).string();
    std::ofstream(file) << password << "\n";
    ToolResult r = runHostTool({"users", "add", name, "--data", data(), "--password-file", file});
    ASSERT_EQ(r.status, 0) << r.out;
  }

  void serve(std::vector<std::string> extra = {}, long descriptorLimit = 0) {
    // Port 0 lets the system pick a free port, which HostProcess then reports through port().
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data", data(), "--modules", DM_MODULES_DIR};
    args.insert(args.end(), extra.begin(), extra.end());
    host_ = std::make_unique<HostProcess>(args, (root_ / "host.log").string(), descriptorLimit);
    ASSERT_TRUE(host_->listening()) << host_->log();
  }

  // With the default oldest version, the end of a game is answered by InstanceEnd alone; a test
  // that wants the ResultNotice before it passes net::kProtocolVersion.
  std::unique_ptr<TestTerminal> loggedIn(const std::string& user, const std::string& password,
                                         std::uint16_t version = net::kOldestProtocolVersion) {
    auto t = std::make_unique<TestTerminal>(host_->port(), net::TransportChoice::Auto, version);
    EXPECT_TRUE(t->up());
    net::LoginResult r = t->loginAsTold(user, password);
    EXPECT_EQ(r.status, LoginStatus::Accepted) << r.text;
    EXPECT_EQ(r.text, user);
    return t;
  }

  // Starts the game for a logged-in terminal and reports `score`; the game's instance.
  std::uint32_t playWithScore(TestTerminal& t, const std::string& who, std::uint16_t score) {
    GameStartResult g = t.startGame(cache(who));
    EXPECT_TRUE(g.started) << g.failure;
    // Waiting for the acknowledgement means the host has the score before the test drops the link
    // or stops the host.
    t.sendPlug(g.start.instance, smScore, score);
    EXPECT_EQ(t.nextPlugCode(), smScoreAck);
    return g.start.instance;
  }

  std::string data() const { return (root_ / "data").string(); }
  std::string cache(const std::string& who) const { return (root_ / ("cache-" + who)).string(); }

  // Reads the file itself, so it shows only what the host has already saved.
  TTopTenTable topTen() const {
    TTopTenTable t;
    t.LoadTopTen((root_ / "data" / "TOPBOARD.DAT").string());
    return t;
  }

  fs::path root_;
  std::unique_ptr<HostProcess> host_;
};

}  // namespace dm::host::test

#endif
