// The results journal through the host program: every ended game is listed by
// `results`, `top --rebuild` makes the table again from it, also once it is
// kept in segments, and a host killed around a commit or the start of a new
// segment loses no result it had acknowledged with InstanceEnd.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <sstream>

#include "tests/host/host_program_fixture.h"

namespace dm::host::test {
namespace {

class Results : public HostProgram {
 protected:
  void TearDown() override {
    ::unsetenv("DM_RESULTS_FAULT");
    HostProgram::TearDown();
  }

  // Plays one whole game with `score` and waits for the host's InstanceEnd.
  bool playToTheEnd(const std::string& user, const std::string& password, std::uint16_t score) {
    auto t = loggedIn(user, password);
    std::uint32_t game = playWithScore(*t, user, score);
    t->send(net::InstanceEnd{game});
    auto end = t->next();
    return end && std::holds_alternative<net::InstanceEnd>(*end);
  }

  std::vector<std::string> resultLines(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"results", "--data", data()};
    args.insert(args.end(), extra.begin(), extra.end());
    ToolResult r = runHostTool(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("  ") + 2));
    return lines;
  }
};

TEST_F(Results, EveryGameIsListedInOrderAndFiltered) {
  serve();
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 300));
  ASSERT_TRUE(playToTheEnd("bob", kBobPassword, 700));
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 500));
  using Lines = std::vector<std::string>;
  struct Case {
    std::vector<std::string> flags;
    Lines expected;
  } cases[] = {
      {{}, {"alice                300", "bob                  700", "alice                500"}},
      {{"--user", "alice"}, {"alice                300", "alice                500"}},
      {{"--user", "carol"}, {}},
      {{"--since", "1h"}, {"alice                300", "bob                  700", "alice                500"}},
      {{"--since", "2999-01-01"}, {}},
      {{"--since", "2000-01-01T00:00"},
       {"alice                300", "bob                  700", "alice                500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags.empty() ? "no flags" : c.flags[0] + " " + c.flags[1]);
    EXPECT_EQ(resultLines(c.flags), c.expected);
  }
  ToolResult bad = runHostTool({"results", "--data", data(), "--since", "yesterday"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("--since: 'yesterday' is not a UTC date"), std::string::npos) << bad.out;
}

TEST_F(Results, TopRebuildMakesTheTableAgainFromTheJournal) {
  serve();
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 300));
  ASSERT_TRUE(playToTheEnd("bob", kBobPassword, 700));
  host_->stop();
  std::ofstream(data() + "/TOPBOARD.DAT", std::ios::trunc) << "garbage";
  ToolResult r = runHostTool({"top", "--rebuild", "--data", data()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" 1  bob             700"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 2  alice           300"), std::string::npos) << r.out;
  EXPECT_EQ(topTen().entries[0].Handle(), "bob");
  EXPECT_EQ(topTen().entries[1].Handle(), "alice");
}

// Results from before the journal existed stay in the table and in its rebuild.
TEST_F(Results, TableFromBeforeTheJournalIsItsBase) {
  TTopTenTable old;
  old.InsertTopTen("oldtimer", 5000);
  ASSERT_TRUE(old.SaveTopTen(data() + "/TOPBOARD.DAT"));
  serve();
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 300));
  host_->stop();
  ASSERT_EQ(runHostTool({"top", "--rebuild", "--data", data()}).status, 0);
  EXPECT_EQ(topTen().entries[0].Handle(), "oldtimer");
  EXPECT_EQ(topTen().entries[1].Handle(), "alice");
  EXPECT_EQ(resultLines(), (std::vector<std::string>{"alice                300"}));
}

// Killed between the journal's sync and the table's save: the caller was never
// told the game ended, yet the result is in the journal and the next start
// enters it into the table.
TEST_F(Results, KilledAfterTheJournalSyncTheNextStartCatchesTheTableUp) {
  ::setenv("DM_RESULTS_FAULT", "after-journal-sync", 1);
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  std::uint32_t game = playWithScore(*alice, "alice", 900);
  alice->send(net::InstanceEnd{game});
  EXPECT_EQ(host_->waitForDeath(), SIGKILL);
  EXPECT_FALSE(alice->next()) << "the end of a game whose result was not safe yet was acknowledged";
  EXPECT_EQ(topTen().entries[0].Score(), 0);
  EXPECT_EQ(resultLines(), (std::vector<std::string>{"alice                900"}));
  ::unsetenv("DM_RESULTS_FAULT");
  serve();
  EXPECT_TRUE(host_->waitForLog("caught up with the results journal")) << host_->log();
  EXPECT_EQ(topTen().entries[0].Handle(), "alice");
  EXPECT_EQ(topTen().entries[0].Score(), 900);
}

// A journal past --journal-segment-size is kept as a segment and a new one
// begins; every result stays listed and the rebuild still sees them all.
TEST_F(Results, SegmentsOfTheJournalStillListAndRebuildEveryResult) {
  serve({"--journal-segment-size", "1"});
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 300));
  ASSERT_TRUE(playToTheEnd("bob", kBobPassword, 700));
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 500));
  EXPECT_TRUE(host_->waitForLog("(--journal-segment-size 1): kept as " + data() + "/results.journal.000003"))
      << host_->log();
  for (const char* segment : {"000001", "000002", "000003"}) {
    EXPECT_TRUE(fs::exists(data() + "/results.journal." + segment)) << segment;
  }
  EXPECT_EQ(resultLines(), (std::vector<std::string>{"alice                300", "bob                  700",
                                                     "alice                500"}));
  host_->stop();
  std::ofstream(data() + "/TOPBOARD.DAT", std::ios::trunc) << "garbage";
  ASSERT_EQ(runHostTool({"top", "--rebuild", "--data", data()}).status, 0);
  EXPECT_EQ(topTen().entries[0].Handle(), "bob");
  EXPECT_EQ(topTen().entries[1].Score(), 500);
  EXPECT_EQ(topTen().entries[2].Score(), 300);
}

// Killed between keeping the journal as a segment and putting the next one in
// its place: the result is listed, and the next start finishes the change and
// catches the table up from the next journal's base.
TEST_F(Results, KilledWhileStartingTheNextSegmentLosesNoResult) {
  ::setenv("DM_RESULTS_FAULT", "mid-rotation", 1);
  serve({"--journal-segment-size", "1"});
  auto alice = loggedIn("alice", kAlicePassword);
  std::uint32_t game = playWithScore(*alice, "alice", 900);
  alice->send(net::InstanceEnd{game});
  EXPECT_EQ(host_->waitForDeath(), SIGKILL);
  EXPECT_FALSE(alice->next()) << "the end of a game whose result was not safe yet was acknowledged";
  ASSERT_TRUE(fs::exists(data() + "/results.journal.next"));
  ::unsetenv("DM_RESULTS_FAULT");
  serve({"--journal-segment-size", "1"});
  EXPECT_TRUE(host_->waitForLog("caught up with the results journal")) << host_->log();
  EXPECT_FALSE(fs::exists(data() + "/results.journal.next"));
  EXPECT_EQ(topTen().entries[0].Handle(), "alice");
  EXPECT_EQ(topTen().entries[0].Score(), 900);
  EXPECT_EQ(resultLines(), (std::vector<std::string>{"alice                900"}));
}

// kill -9 right after the acknowledgement: the result is in the table and the journal.
TEST_F(Results, KilledRightAfterTheAcknowledgementLosesNothing) {
  serve();
  ASSERT_TRUE(playToTheEnd("alice", kAlicePassword, 400));
  host_->kill();
  EXPECT_EQ(topTen().entries[0].Handle(), "alice");
  EXPECT_EQ(topTen().entries[0].Score(), 400);
  EXPECT_EQ(resultLines(), (std::vector<std::string>{"alice                400"}));
}

}  // namespace
}  // namespace dm::host::test
