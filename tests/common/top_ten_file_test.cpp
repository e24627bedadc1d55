/*
 * Checks how a top-ten table moves between memory and its 660-byte file. Loading fills the table
 * only when all 660 bytes can be read, and otherwise reports why not. Recording reads the file
 * first, places the new result and saves, so the file and not the table in memory is the starting
 * point. Saving puts a new file in the old one's place, which is why several tests look at
 * leftover files, permissions and readers that still have the old file open.
 */
#include "common/top_ten_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <optional>

#include "tests/common/named_pipe.h"
#include "tests/common/top_ten_fixture.h"

namespace dm {
namespace {

using test::padded;
using test::readBytes;
using test::resultsOf;
using test::tableOf;
using test::writeBytes;

// Each test gets its own directory, so the file does not exist until the test creates it.
class TopTenFile : public ::testing::Test {
 protected:
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before path, whose initializer calls dir.file().
  test::TempDir dir;
  std::string path = dir.file("TOPBOARD.DAT");
};

TEST_F(TopTenFile, SaveThenLoadRoundTripsAll660Bytes) {
  TTopTenTable saved = tableOf({{"amy", 300}, {"bob", -7}});
  // A stray byte in a reserved area of the otherwise free third place shows that whole entries are
  // stored, not just handle and score.
  saved.entries[2].reserved1[43] = 0x5A;
  ASSERT_TRUE(saved.SaveTopTen(path));
  EXPECT_EQ(readBytes(path), test::bytesOf(saved));
  TTopTenTable loaded{};
  EXPECT_EQ(loaded.LoadTopTen(path), TopTenLoad::Loaded);
  EXPECT_EQ(test::bytesOf(loaded), test::bytesOf(saved));
}

TEST_F(TopTenFile, SaveLeavesNoTemporaryFileBehind) {
  ASSERT_TRUE(tableOf({{"a", 1}}).SaveTopTen(path));
  // The first save creates the file and this one replaces it; neither path may leave an extra
  // file.
  ASSERT_TRUE(tableOf({{"b", 2}}).SaveTopTen(path));
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"TOPBOARD.DAT"});
}

TEST_F(TopTenFile, LoadLeavesTheTableAloneUnlessAllOfItCanBeRead) {
  const TTopTenTable before = tableOf({{"kept", 9}});
  struct Case {
    const char* name;
    // No value means no file at all, which differs from a file of size 0.
    std::optional<std::size_t> fileSize;
    TopTenLoad outcome;
  } const cases[] = {
      {"missing", std::nullopt, TopTenLoad::Missing},
      {"659 bytes", 659, TopTenLoad::Short},
      {"empty", 0, TopTenLoad::Short},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    // The fill byte 0xEE differs from the table's contents, so even a partial copy into the table
    // would show in the comparison below.
    if (c.fileSize) writeBytes(path, std::vector<uint8_t>(*c.fileSize, 0xEE));
    TTopTenTable table = before;
    EXPECT_EQ(table.LoadTopTen(path), c.outcome) << c.name;
    EXPECT_EQ(test::bytesOf(table), test::bytesOf(before)) << c.name;
  }
}

TEST_F(TopTenFile, LoadTakesTheFirst660BytesOfALongerFile) {
  std::vector<uint8_t> bytes = test::bytesOf(tableOf({{"long", 42}}));
  // Appends 40 bytes of 0xCC beyond the table, which loading must ignore.
  bytes.resize(700, 0xCC);
  writeBytes(path, bytes);
  TTopTenTable table{};
  EXPECT_EQ(table.LoadTopTen(path), TopTenLoad::Loaded);
  EXPECT_EQ(resultsOf(table), padded({{"long", 42}}));
}

TEST_F(TopTenFile, ReadOnlyFileStillLoads) {
  writeBytes(path, test::bytesOf(tableOf({{"ro", 5}})));
  ::chmod(path.c_str(), 0444);
  TTopTenTable table{};
  EXPECT_EQ(table.LoadTopTen(path), TopTenLoad::Loaded);
  EXPECT_EQ(resultsOf(table), padded({{"ro", 5}}));
}

TEST_F(TopTenFile, EmptyNameMeansTopboardDatInTheCurrentDirectory) {
  EXPECT_EQ(topTenPath(""), "TOPBOARD.DAT");
  EXPECT_EQ(topTenPath("x/y.dat"), "x/y.dat");
}

TEST_F(TopTenFile, RecordWithoutAFileCreatesItWithTheResultFirst) {
  TTopTenTable table{};
  EXPECT_EQ(table.RecordTopTenResult("abc", 300, path), TopTenRecord::Saved);
  const std::vector<uint8_t> bytes = readBytes(path);
  ASSERT_EQ(bytes.size(), 660u);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(resultsOf(test::tableFromFile(path)), padded({{"abc", 300}}));
}

TEST_F(TopTenFile, RecordOfAScoreWithoutAPlaceStillRewritesTheFile) {
  TTopTenTable table{};
  EXPECT_EQ(table.RecordTopTenResult("zero", 0, path), TopTenRecord::Saved);
  // A score of 0 takes no place, so not even the handle "zero" reaches the file: all 660 bytes are
  // zero.
  EXPECT_EQ(readBytes(path), std::vector<uint8_t>(660, 0));
}

TEST_F(TopTenFile, RecordStartsFromTheFileNotFromTheTableInMemory) {
  // If the table in memory were used, "stale" with 1000 would head the saved list.
  TTopTenTable table = tableOf({{"stale", 1000}});
  writeBytes(path, test::bytesOf(tableOf({{"filed", 50}})));
  table.RecordTopTenResult("new", 60, path);
  EXPECT_EQ(resultsOf(test::tableFromFile(path)), padded({{"new", 60}, {"filed", 50}}));
}

TEST_F(TopTenFile, RecordOverA659ByteFileStartsFromFreePlaces) {
  std::vector<uint8_t> bytes = test::bytesOf(tableOf({{"lost", 999}}));
  // One byte short of a table: the "lost" entry itself is complete, yet the file counts as short
  // and nothing of it is kept.
  bytes.resize(659);
  writeBytes(path, bytes);
  TTopTenTable table{};
  table.RecordTopTenResult("abc", 7, path);
  EXPECT_EQ(readBytes(path).size(), 660u);
  EXPECT_EQ(resultsOf(test::tableFromFile(path)), padded({{"abc", 7}}));
}

TEST_F(TopTenFile, RecordOverA700ByteFileKeepsItsTableAndTruncatesIt) {
  std::vector<uint8_t> bytes = test::bytesOf(tableOf({{"old", 999}}));
  bytes.resize(700, 0xCC);
  writeBytes(path, bytes);
  TTopTenTable table{};
  table.RecordTopTenResult("abc", 7, path);
  // Both sizes end at 660, but here the 999 survives because the first 660 bytes form a whole
  // table.
  EXPECT_EQ(readBytes(path).size(), 660u);
  EXPECT_EQ(resultsOf(test::tableFromFile(path)), padded({{"old", 999}, {"abc", 7}}));
}

TEST_F(TopTenFile, RecordKeepsAFileThatExistsButCannotBeRead) {
  std::filesystem::create_directory(path);  // opens, but every read fails
  TTopTenTable table{};
  // Unlike a missing or short file, an unreadable one may hold results that cannot be seen, so
  // recording must not replace it with a fresh table.
  EXPECT_EQ(table.RecordTopTenResult("abc", 7, path), TopTenRecord::KeptUnreadableFile);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(TopTenFile, NamedPipeIsAnUnreadableFileAndNobodyWaitsForAWriter) {
  const test::NamedPipe pipe(path);
  ASSERT_TRUE(pipe.ok());
  TTopTenTable table = tableOf({{"kept", 9}});
  // Starts at a value other than the expected one, so the check below passes only if the call has
  // stored its result. The same goes for recorded.
  TopTenLoad loaded = TopTenLoad::Loaded;
  // The lambda may capture locals by reference because returnsOnItsOwn comes back only after the
  // call has finished.
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { loaded = table.LoadTopTen(path); }));
  EXPECT_EQ(loaded, TopTenLoad::Unreadable);
  EXPECT_EQ(resultsOf(table), padded({{"kept", 9}}));
  TopTenRecord recorded = TopTenRecord::Saved;
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { recorded = table.RecordTopTenResult("abc", 7, path); }));
  EXPECT_EQ(recorded, TopTenRecord::KeptUnreadableFile);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST_F(TopTenFile, RecordDoesNotReplaceAReadOnlyFile) {
  const std::vector<uint8_t> stored = test::bytesOf(tableOf({{"ro", 5}}));
  writeBytes(path, stored);
  ::chmod(path.c_str(), 0444);
  TTopTenTable table{};
  // A rename needs write permission on the directory, not on the file it replaces, so the save has
  // to refuse a read-only file by itself.
  EXPECT_EQ(table.RecordTopTenResult("abc", 700, path), TopTenRecord::SaveFailed);
  EXPECT_EQ(readBytes(path), stored);
}

TEST_F(TopTenFile, SaveKeepsTheFilesPermissions) {
  writeBytes(path, std::vector<uint8_t>(660, 0));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(tableOf({{"a", 1}}).SaveTopTen(path));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits. Since a save
  // creates a new file, the old mode has to be carried over to it.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TopTenFile, SaveIntoAMissingDirectoryFailsQuietly) {
  EXPECT_FALSE(tableOf({{"a", 1}}).SaveTopTen(dir.file("nowhere/TOPBOARD.DAT")));
}

// A save writes a new file and puts it in the old one's place: whoever has the
// old file open still reads the old table, never a half-written one.
TEST_F(TopTenFile, SaveReplacesTheFileInsteadOfWritingIntoIt) {
  TTopTenTable table{};
  ASSERT_EQ(table.RecordTopTenResult("ann", 300, path), TopTenRecord::Saved);
  const std::vector<uint8_t> before = readBytes(path);
  // This descriptor stays bound to the old file even after another file takes over its name.
  const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old, 0);
  ASSERT_EQ(table.RecordTopTenResult("bob", 500, path), TopTenRecord::Saved);
  // One byte larger than the old content, so a file that had grown would also fail the comparison.
  std::vector<uint8_t> throughOld(before.size() + 1);
  const ssize_t n = ::pread(old, throughOld.data(), throughOld.size(), 0);
  ::close(old);
  // Cuts the buffer to what was read; a failed read gives -1 and leaves it empty, which cannot
  // equal the 660 bytes saved before.
  throughOld.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(throughOld, before) << "the save wrote into the file that was there";
  EXPECT_EQ(resultsOf(test::tableFromFile(path)), padded({{"bob", 500}, {"ann", 300}}));
}

}  // namespace
}  // namespace dm
