// Several host processes updating one "TOPBOARD.DAT": crashes and races.
#include "common/top_ten_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/top_ten_fixture.h"

namespace dm {
namespace {

// A table the system itself could have written: lengths in range, scores never
// increasing, and every handle one that was recorded.
void expectValidTable(const std::string& path, const std::string& handlePrefix) {
  const std::vector<uint8_t> bytes = test::readBytes(path);
  ASSERT_EQ(bytes.size(), kTopTenFileSize);
  const TTopTenTable table = test::tableFromFile(path);
  for (std::size_t n = 0; n < kTopTenPlaces; ++n) {
    const TTopTenEntry& e = table.entries[n];
    EXPECT_LE(e.handleLength, kTopTenHandleCapacity) << "place " << n + 1;
    if (!e.isFree()) {
      EXPECT_EQ(e.Handle().substr(0, handlePrefix.size()), handlePrefix) << "place " << n + 1;
    }
    if (n > 0) {
      EXPECT_LE(e.Score(), table.entries[n - 1].Score()) << "place " << n + 1;
    }
  }
}

[[noreturn]] void recordForever(const std::string& path, int readyFd) {
  TTopTenTable table{};
  for (int32_t i = 1;; ++i) {
    table.RecordTopTenResult("kid" + std::to_string(i % 1000), i, path);
    if (i == 1) {
      const char ready = 1;
      (void)!::write(readyFd, &ready, 1);
    }
  }
}

TEST(TopTenProcesses, KillNineDuringSavesNeverLeavesABadFile) {
  test::TempDir dir;
  const std::string path = dir.file("TOPBOARD.DAT");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      recordForever(path, ready[1]);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Different moments within the save cycle from round to round.
    ::usleep(static_cast<useconds_t>(3000 + round * 1700));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    expectValidTable(path, "kid");
    TTopTenTable check{};
    EXPECT_EQ(check.LoadTopTen(path), TopTenLoad::Loaded);
  }
}

// Each process's five best scores lie spread through its run, so any update that
// a racing writer overwrote would be missing from the final table.
int32_t scoreOf(int process, int i) {
  return i % 100 == 50 ? 10000 + 2 * i + process : (2 * i + process) % 97 + 1;
}

TEST(TopTenProcesses, TwoProcessesRecordingAtOnceKeepEveryResultThatBelongs) {
  test::TempDir dir;
  const std::string path = dir.file("TOPBOARD.DAT");
  const char* handles[] = {"procA", "procB"};
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      ::close(start[1]);
      char byte;
      (void)!::read(start[0], &byte, 1);  // returns when the parent closes its end
      TTopTenTable table{};
      int failures = 0;
      for (int i = 0; i < 500; ++i) {
        failures += table.RecordTopTenResult(handles[p], scoreOf(p, i), path) != TopTenRecord::Saved;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<test::Result> expected;
  for (int i = 450; i >= 50; i -= 100) {
    expected.emplace_back("procB", scoreOf(1, i));
    expected.emplace_back("procA", scoreOf(0, i));
  }
  EXPECT_EQ(test::resultsOf(test::tableFromFile(path)), expected);
}

}  // namespace
}  // namespace dm
