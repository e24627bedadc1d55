// Host processes updating one "TOPBOARD.DAT": saves that die at each step, and races.
#include "common/top_ten_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "common/top_ten_file.h"
#include "tests/common/top_ten_fixture.h"

namespace dm {
namespace {

std::vector<std::string> tempFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".TOPBOARD.DAT.", 0) == 0) names.push_back(name);
  }
  return names;
}

// A save that dies at any of its steps leaves the old table or the new one,
// never a part of either, and the next start removes what it left behind.
TEST(TopTenProcesses, ASaveEndedAtEachStepLeavesTheOldOrTheNewTableAndNoTempFileAfterTheNextStart) {
  const struct {
    SaveStep step;
    bool newTable;  // the rename had happened
  } cases[] = {
      {SaveStep::AfterWrite, false},
      {SaveStep::AfterFileSync, false},
      {SaveStep::AfterRename, true},
      {SaveStep::BeforeDirectorySync, true},
  };
  const std::vector<test::Result> before = test::padded({{"old", 900}});
  const std::vector<test::Result> after = test::padded({{"old", 900}, {"new", 500}});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    test::TempDir dir;
    const std::string path = dir.file("TOPBOARD.DAT");
    ASSERT_TRUE(test::tableOf({{"old", 900}}).SaveTopTen(path));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      endProcessAtSaveStepForTest(c.step);
      TTopTenTable table{};
      table.RecordTopTenResult("new", 500, path);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kSaveFaultExitStatus) << "the save reached the step";
    EXPECT_EQ(test::resultsOf(test::tableFromFile(path)), c.newTable ? after : before);
    EXPECT_EQ(tempFilesIn(dir.path()).size(), c.newTable ? 0u : 1u);

    EXPECT_EQ(removeStaleTopTenTempsAtStart(path), c.newTable ? 0 : 1);
    EXPECT_TRUE(tempFilesIn(dir.path()).empty());
    EXPECT_EQ(test::resultsOf(test::tableFromFile(path)), c.newTable ? after : before);
  }
}

TEST(TopTenProcesses, AFailedSaveRemovesTempFilesThatEarlierSavesLeft) {
  test::TempDir dir;
  const std::string path = dir.file("TOPBOARD.DAT");
  ASSERT_TRUE(test::tableOf({{"old", 900}}).SaveTopTen(path));
  std::ofstream(dir.file(".TOPBOARD.DAT.a1B2c3")) << "left by a crash";
  std::ofstream(dir.file(".TOPBOARD.DAT.note")) << "not a temporary file of a save";
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // read-only: the save fails
  TTopTenTable table{};
  EXPECT_EQ(table.RecordTopTenResult("new", 500, path), TopTenRecord::SaveFailed);
  EXPECT_EQ(tempFilesIn(dir.path()), std::vector<std::string>{".TOPBOARD.DAT.note"});
}

// Each process's five best scores lie spread through its run, so any update that
// a racing writer overwrote would be missing from the final table.
int32_t scoreOf(int process, int i) { return i % 100 == 50 ? 10000 + 2 * i + process : (2 * i + process) % 97 + 1; }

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
