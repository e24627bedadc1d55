// Whole games between the real host and real terminals on loopback: delivery,
// play through the game window, Top Ten, Exit, and what the host records.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/top_ten_table.h"
#include "tests/e2e/loopback_world.h"

namespace dm::test {
namespace {

using namespace std::chrono_literals;

// Every test has a new world and host, so it starts with an empty cache and no scores from another
// test.
class LoopbackGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.prepareHost();
    world.startHost();
  }
  LoopbackWorld world;
};

// "received NAME (N bytes), DONE of TOTAL bytes": the running totals, in order.
std::vector<std::pair<long long, long long>> progressOf(const std::string& err) {
  std::vector<std::pair<long long, long long>> steps;
  for (const auto& line : linesStartingWith(err, "drawmaster: received ")) {
    // For "received a.wav (512 bytes), 512 of 2048 bytes" the search stops at the closing bracket,
    // and three characters further on the scan reads 512 and 2048. A line in another form is
    // reported as a failure and skipped, so the lines after it are still read.
    long long done = 0, total = 0;
    auto comma = line.find("), ");
    if (comma == std::string::npos || std::sscanf(line.c_str() + comma + 3, "%lld of %lld", &done, &total) != 2) {
      ADD_FAILURE() << "unreadable progress line: " << line;
      continue;
    }
    steps.emplace_back(done, total);
  }
  return steps;
}

TEST_F(LoopbackGameTest, ColdCacheReceivesTheBundleThenWarmCacheSkipsIt) {
  std::string out, err;
  ASSERT_EQ(world.runTerminal("alice", kFullGameScript, {}, &out, &err), 0) << err << world.hostLog();

  auto progress = progressOf(err);
  // There is one progress line for each delivered file. The running total must grow with every
  // line and end exactly at the announced total.
  ASSERT_EQ(progress.size(), 8u) << err;
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_NE(err.find("client files delivered"), std::string::npos) << err;
  for (const char* name : {"dealdesk.dll", "cpvp1.wav", "cpvp7.wav"}) {
    EXPECT_TRUE(std::filesystem::exists(world.cacheOf("alice") / name)) << name;
  }

  // Dialog 18 came with its ten places: handles 600-609, scores 610-619.
  auto dialog = linesStartingWith(out, "dialog ");
  // Ten names and ten scores make twenty lines. The table is still empty, so the first name is
  // blank, which leaves a space at the end of its line, and the last score is 0.
  ASSERT_EQ(dialog.size(), 20u) << out;
  EXPECT_EQ(dialog.front(), "dialog 600 ");
  EXPECT_EQ(dialog.back(), "dialog 619 0");

  const int credits = printedCredits(out);
  ASSERT_GE(credits, 0) << out;
  // The entry is waited for because the host writes its table in its own time, which may be after
  // the terminal has exited.
  ASSERT_TRUE(world.waitForTopTenEntry("alice", 5s)) << world.hostLog();
  EXPECT_EQ(scoreOf(world.topTen(), "alice"), credits);

  // The second game finds its files current and shows alice's place in Top Ten.
  ASSERT_EQ(world.runTerminal("alice", kFullGameScript, {}, &out, &err), 0) << err << world.hostLog();
  EXPECT_TRUE(linesStartingWith(err, "drawmaster: received ").empty()) << err;
  EXPECT_NE(err.find("cached client files current"), std::string::npos) << err;
  EXPECT_NE(out.find("dialog 600 alice\n"), std::string::npos) << out;
  // The credits are still those of the first game, the only one in the table when the second game
  // opens the dialog. As the only entry, alice takes the first name, 600, and the first score,
  // 610.
  EXPECT_NE(out.find("dialog 610 " + std::to_string(credits) + "\n"), std::string::npos) << out;
}

TEST_F(LoopbackGameTest, TwoCallersAtOnceEachRecordTheirOwnScore) {
  // Both are in their games before either plays a card.
  const std::string script = std::string("wait game\nsay in-game\npause\n") + kFullGameScript;
  auto alice = world.terminal("alice", script);
  auto bob = world.terminal("bob", script);
  ASSERT_TRUE(alice->waitForLine("in-game", kTerminalPatience)) << alice->err();
  ASSERT_TRUE(bob->waitForLine("in-game", kTerminalPatience)) << bob->err();
  // Neither is released until both have reported being in a game, so the two games overlap for
  // certain.
  alice->tell("go");
  bob->tell("go");
  ASSERT_EQ(alice->wait(kTerminalPatience), 0) << alice->err();
  ASSERT_EQ(bob->wait(kTerminalPatience), 0) << bob->err();

  ASSERT_TRUE(world.waitForTopTenEntry("alice", 5s));
  ASSERT_TRUE(world.waitForTopTenEntry("bob", 5s));
  // Read once, after both entries have arrived. A table read between the two waits could lack the
  // second caller.
  const TTopTenTable table = world.topTen();
  EXPECT_EQ(scoreOf(table, "alice"), printedCredits(alice->out()));
  EXPECT_EQ(scoreOf(table, "bob"), printedCredits(bob->out()));
}

TEST_F(LoopbackGameTest, PlayAgainStartsASecondGameOnTheSameLink) {
  const std::string script = std::string(kFullGameScript) + "say first-over\nplay-again\n" + kFullGameScript;
  std::string out, err;
  ASSERT_EQ(world.runTerminal("carol", script, {}, &out, &err), 0) << err << world.hostLog();
  EXPECT_NE(out.find("first-over"), std::string::npos);
  EXPECT_EQ(linesStartingWith(err, "drawmaster: game started").size(), 2u) << err;
  // Two games but only eight files: the second game on the link uses what the first one received.
  EXPECT_EQ(linesStartingWith(err, "drawmaster: received ").size(), 8u) << "delivered once only\n" << err;
  EXPECT_NE(out.find("dialog 600 carol\n"), std::string::npos) << "the second Top Ten shows the first game\n" << out;
}

TEST_F(LoopbackGameTest, ClosingTheTerminalWindowMidGameAsksThenEndsTheGameAsItsOwnWindowWould) {
  std::string out, err;
  ASSERT_EQ(world.runTerminal("bob", "wait game\nclick DealOrDraw\nclose-window\nprint state\nclick-terminal quit\n",
                              {}, &out, &err),
            0)
      << err;
  EXPECT_NE(out.find("state Quit during the game?"), std::string::npos) << out;
  EXPECT_EQ(linesStartingWith(err, "drawmaster: game over").size(), 1u) << "the host ended the game first\n" << err;
  // The host hears of it as the end of the game from the terminal.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // The terminal has already exited, but the host may not have logged the end yet. The log is read
  // again every 20 ms for up to 5 seconds, and the check below then shows the whole log if the
  // line never came.
  while (world.hostLog().find("ended by the terminal") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(world.hostLog().find("ended by the terminal"), std::string::npos) << world.hostLog();
}

struct ResultCase {
  const char* name;
  int highScores;  // entries of 60000 in the table before the game
  std::string script;
  std::string shown;  // what the terminal says at the game's end ("N": the credits)
};

// The rows work because the script's game ends with fewer than 60000 credits. Below three such
// entries it is number 4, and below ten it finds no place.
TEST_F(LoopbackGameTest, GameOverSaysWhatTheHostsTopTenRecorded) {
  const ResultCase cases[] = {
      {"a place", 3, std::string(kFullGameScript), "Game over. Your N credits are number 4 in the Top Ten."},
      {"no place", 10, std::string(kFullGameScript),
       "Game over. Your N credits did not reach the Top Ten (number 10 has 60000)."},
      {"no Exit", 0, "wait game\nclick DealOrDraw\nclose-game\nwait gameover\n",
       "Game over. No score went to the Top Ten: the game ended without Exit."},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTopTenTable table;
    for (int i = 0; i < c.highScores; ++i) table.InsertTopTen("high" + std::to_string(i), 60000);
    // Written over the table of the running host before each game, so a score recorded by one case
    // does not shift the place in the next.
    ASSERT_TRUE(table.SaveTopTen(world.dataDir() + "/" + kTopTenFileName));
    std::string out, err;
    ASSERT_EQ(world.runTerminal("alice", c.script + "print state\n", {}, &out, &err), 0) << err;
    std::string expected = "state " + c.shown;
    // With 45 credits, "Your N credits" becomes "Your 45 credits". The spaces on both sides keep
    // the search from matching the N of "No score", and the offset of 1 keeps the leading space.
    // The case without Exit has no N and stays as written.
    if (auto n = expected.find(" N "); n != std::string::npos)
      expected.replace(n + 1, 1, std::to_string(printedCredits(out)));
    EXPECT_NE(out.find(expected + "\n"), std::string::npos) << out;
  }
}

// The host needs an extra argument at its start, so this test does not use the fixture, whose host
// is already running by then.
TEST(LoopbackOlderHost, ATerminalPlaysOnAHostOfTheOlderProtocolAndSaysWhatItSent) {
  LoopbackWorld world;
  world.prepareHost();
  world.startHost("127.0.0.1:0", {"--speak-protocol", "1"});
  std::string out, err;
  ASSERT_EQ(world.runTerminal("bob", std::string(kFullGameScript) + "print state\n", {}, &out, &err), 0)
      << err << world.hostLog();
  EXPECT_NE(err.find("connecting again with version 1"), std::string::npos) << err;
  EXPECT_NE(out.find("state Game over: you left with " + std::to_string(printedCredits(out)) + " credits"),
            std::string::npos)
      << out;
  // The older protocol carries no notice of the result, so the terminal can only tell the credits
  // the player left with, not a place in the Top Ten.
  EXPECT_EQ(world.hostLog().find("result of instance"), std::string::npos) << "no notice for version 1";
}

TEST_F(LoopbackGameTest, ATopTenDialogOpenWhenTheGameEndsClosesWithIt) {
  std::string out, err;
  ASSERT_EQ(world.runTerminal("carol",
                              "wait game\nclick ColorButton1\nwait dialog\nprint dialogs\nconfirm ok\nclick btnQuit\n"
                              "wait gameover\nprint dialogs\n",
                              {}, &out, &err),
            0)
      << err;
  // The exact list matters: one dialog open during the game, none once it is over. The script
  // never closes the dialog itself, so the end of the game must have done it.
  EXPECT_EQ(linesStartingWith(out, "dialogs"), (std::vector<std::string>{"dialogs 1", "dialogs 0"})) << out;
}

}  // namespace
}  // namespace dm::test
