// `serve --workers N`: several host processes on one port over one data folder.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/host/host_program_fixture.h"

namespace dm::host::test {
namespace {

class Workers : public HostProgram {
 protected:
  void serveTwo() {
    serve({"--workers", "2", "--max-callers-per-address", "64"});
    ASSERT_TRUE(host_->waitForLog("with 2 workers")) << host_->log();
  }

  // The pid the log gives for worker `number`, the last time it was started.
  pid_t workerPid(int number) const {
    std::string log = host_->log();
    std::string line = "worker " + std::to_string(number) + " runs as pid ";
    auto at = log.rfind(line);
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(log.substr(at + line.size())));
  }

  std::size_t resultCount() {
    ToolResult r = runHostTool({"results", "--data", data()});
    EXPECT_EQ(r.status, 0) << r.out;
    return static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
  }
};

// With sixteen links the chance that the kernel gives them all to one worker is 2^-15.
TEST_F(Workers, BothServeThePortAndAKilledOneIsStartedAgain) {
  serveTwo();
  std::vector<std::unique_ptr<TestTerminal>> links;
  for (int k = 0; k < 16; ++k) {
    links.push_back(std::make_unique<TestTerminal>(host_->port()));
    ASSERT_TRUE(links.back()->up());
  }
  EXPECT_TRUE(host_->waitForLog("worker=1 msg=\"caller")) << host_->log();
  EXPECT_TRUE(host_->waitForLog("worker=2 msg=\"caller")) << host_->log();
  links.clear();
  EXPECT_TRUE(fs::exists(data() + "/accounts.db-wal")) << "the accounts are not in WAL mode";

  pid_t first = workerPid(1);
  ASSERT_GT(first, 0) << host_->log();
  ::kill(first, SIGKILL);
  EXPECT_TRUE(
      host_->waitForLog("worker 1 (pid " + std::to_string(first) + ") was killed by signal 9: starting it again"))
      << host_->log();
  EXPECT_TRUE(host_->waitForLog("listening on", 4)) << host_->log();
  EXPECT_NE(workerPid(1), first);
  for (int k = 0; k < 6; ++k) {
    auto t = loggedIn(k % 2 ? "alice" : "bob", k % 2 ? kAlicePassword : kBobPassword);
  }
}

// Workers share their port with SO_REUSEPORT; a second host of the same user on
// that port must be refused, not let in to take half the callers.
TEST_F(Workers, ASecondPoolOnTheSamePortIsRefused) {
  serveTwo();
  const std::string listen = "127.0.0.1:" + std::to_string(host_->port());
  HostProcess second({"--listen", listen, "--data", data(), "--modules", DM_MODULES_DIR, "--workers", "2"},
                     (root_ / "second.log").string());
  EXPECT_FALSE(second.listening()) << second.log();
  EXPECT_NE(second.log().find("cannot listen on " + listen), std::string::npos) << second.log();
}

TEST_F(Workers, SigtermEndsTheGamesOfEveryWorkerAndRecordsThem) {
  serveTwo();
  std::vector<std::unique_ptr<TestTerminal>> players;
  for (std::uint16_t k = 0; k < 8; ++k) {
    bool alice = k % 2 == 0;
    players.push_back(loggedIn(alice ? "alice" : "bob", alice ? kAlicePassword : kBobPassword));
    playWithScore(*players.back(), alice ? "alice" : "bob", static_cast<std::uint16_t>(100 + k));
  }
  EXPECT_EQ(host_->stop(), 0);
  EXPECT_EQ(resultCount(), 8u);
  TTopTenTable table = topTen();
  for (std::size_t place = 0; place < 8; ++place) {
    EXPECT_EQ(table.entries[place].Score(), static_cast<std::int32_t>(107 - place)) << "place " << place + 1;
  }
}

}  // namespace
}  // namespace dm::host::test
