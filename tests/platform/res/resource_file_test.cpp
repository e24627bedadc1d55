// Reading the directory from module files on disk, intact and damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "platform/res/file_name.h"
#include "platform/res/resources.h"
#include "tests/common/named_pipe.h"
#include "tests/platform/res/test_files.h"

namespace dm::res {
namespace {

using test::readBytes;
using test::writeBytes;

namespace fs = std::filesystem;

// Keeps the bytes of an intact module in memory and lets each test write changed copies into its
// own folder, so the built fixture is never touched.
class ModuleFileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() /
           ("module_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    original_ = readBytes(DM_RES_FIXTURE);
    // An ELF64 header is 64 bytes long. The tests below write to fixed offsets up to 0x3F, which
    // this check keeps inside the vector.
    ASSERT_GT(original_.size(), 64u);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `bytes` as a module file and reads its directory.
  Resources readDamaged(const std::vector<std::uint8_t>& bytes) {
    // One path serves each call, so a new call overwrites the file behind earlier results. Tests
    // that keep an earlier result rely on it not following the file.
    const auto path = (dir_ / "damaged.dll").string();
    writeBytes(path, bytes);
    return fileResources(path);
  }
  // Gives the offset of the first match, or the file size when there is none; callers must check
  // for that before using it as an index.
  std::size_t find(std::string_view text) const {
    const auto it = std::search(original_.begin(), original_.end(), text.begin(), text.end());
    return static_cast<std::size_t>(it - original_.begin());
  }
  // Stores v little-endian, lowest byte first. The caller must leave room for 8 bytes from `at`.
  void put64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }

  fs::path dir_;
  std::vector<std::uint8_t> original_;
};

// Shows that copying alone does no harm, so an empty result in the tests below comes from the
// damage.
TEST_F(ModuleFileCopy, AnUnchangedCopyReadsLikeTheOriginal) {
  const auto r = readDamaged(original_);
  EXPECT_EQ(r.pictureNames(), fileResources(DM_RES_FIXTURE).pictureNames());
  EXPECT_FALSE(r.dialog(18).empty());
}

TEST_F(ModuleFileCopy, DamagedHeadersAndSectionsFindNothing) {
  const std::size_t directory = find("DMRD");
  const std::size_t owner = find("Drawmaster");
  ASSERT_LT(directory, original_.size());
  ASSERT_LT(owner, original_.size());
  // Byte 4 of an ELF header is the class, byte 5 the byte order, and 0x28 holds the section table
  // offset. An offset 10 bytes before the end leaves no room for one 64-byte entry. The offset
  // 2^64 - 9 plus 64 wraps to 55, so a bounds check that merely adds would accept it.
  const struct {
    const char* fault;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"not ELF", [](auto& b) { b[1] = 'X'; }},
      {"32-bit class", [](auto& b) { b[4] = 1; }},
      {"big-endian", [](auto& b) { b[5] = 2; }},
      {"section table past the end", [&](auto& b) { put64(b, 0x28, b.size() - 10); }},
      {"section table offset wraps", [&](auto& b) { put64(b, 0x28, ~std::uint64_t{0} - 8); }},
      {"no section table", [&](auto& b) { put64(b, 0x28, 0); }},
      {"entry size too small",
       [](auto& b) {
         // The entry size field; 8 is far below the 64 bytes of an ELF64 section header.
         b[0x3A] = 8;
         b[0x3B] = 0;
       }},
      {"string table index out of range",
       [](auto& b) {
         // The index of the section name table becomes 0xFFFE, or 65534.
         b[0x3E] = 0xFE;
         b[0x3F] = 0xFF;
       }},
      {"section count huge",
       [](auto& b) {
         // 65535 entries of 64 bytes would need about 4 MB of table.
         b[0x3C] = 0xFF;
         b[0x3D] = 0xFF;
       }},
      {"directory magic", [&](auto& b) { b[directory] = 'X'; }},
      {"directory entry count",
       [&](auto& b) {
         b[directory + 6] = 0xFF;
         b[directory + 7] = 0xFF;
       }},
      {"note owner", [&](auto& b) { b[owner] = 'd'; }},
      {"note descriptor size",
       [&](auto& b) {
         // In an ELF note the descriptor size stands 8 bytes before the owner name, with the
         // 4-byte type between them. These bytes make it 0x7FFFFFF0, far past the end of the file.
         b[owner - 8] = 0xF0;
         b[owner - 7] = 0xFF;
         b[owner - 6] = 0xFF;
         b[owner - 5] = 0x7F;
       }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps the faults from adding up.
    auto bytes = original_;
    c.damage(bytes);
    EXPECT_TRUE(readDamaged(bytes).empty()) << c.fault;
  }
}

TEST_F(ModuleFileCopy, EveryTruncationIsSafe) {
  // Cutting inside the headers, the note or the section table loses the
  // directory; cutting elsewhere may keep it, and must then keep it whole.
  const auto intact = readDamaged(original_);
  // Tries roughly 301 lengths spread over the file: 30100 bytes give a step of 100. The lower
  // limit of 1 keeps the loop moving when the file is shorter than 301 bytes.
  const std::size_t step = std::max<std::size_t>(1, original_.size() / 301);
  for (std::size_t size = 0; size < original_.size(); size += step) {
    const auto r = readDamaged({original_.begin(), original_.begin() + size});
    if (!r.empty()) {
      EXPECT_EQ(r.pictureNames(), intact.pictureNames()) << size;
      EXPECT_EQ(test::toVector(r.dialog(18)), test::toVector(intact.dialog(18))) << size;
    }
  }
  // One byte short of a full ELF64 header, a length the loop may step over.
  EXPECT_TRUE(readDamaged({original_.begin(), original_.begin() + 63}).empty());
}

TEST_F(ModuleFileCopy, RandomByteChangesNeverCrash) {
  // The fixed seed repeats the same changes on each run, so a failure can be reproduced.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> position(0, original_.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (int round = 0; round < 300; ++round) {
    auto bytes = original_;
    for (int k = 0; k < 8; ++k) {
      bytes[position(random)] = static_cast<std::uint8_t>(value(random));
    }
    const auto r = readDamaged(bytes);
    // Damage may leave a readable directory, and that is accepted. Each name it still lists must
    // then lead to a picture that is not empty.
    for (const auto& name : r.pictureNames()) {
      EXPECT_FALSE(r.picture(name).empty());
    }
  }
}

TEST_F(ModuleFileCopy, FilesThatAreNotModulesFindNothing) {
  EXPECT_TRUE(readDamaged({}).empty());
  EXPECT_TRUE(readDamaged({0x7F, 'E', 'L', 'F'}).empty());
  EXPECT_TRUE(readDamaged(std::vector<std::uint8_t>(4096, 0xFF)).empty());
  EXPECT_TRUE(fileResources((dir_ / "missing.dll").string()).empty());
  EXPECT_TRUE(fileResources(dir_.string()).empty());
  // This device never reaches an end, so a reader that went on until end of file would not return.
  EXPECT_TRUE(fileResources("/dev/zero").empty());
  EXPECT_TRUE(fileResources(DM_RES_BARE).empty());
}

TEST_F(ModuleFileCopy, NamedPipeFindsNothingWithoutWaitingForAWriter) {
  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. The lookup has to come back by itself.
  const dm::test::NamedPipe pipe((dir_ / "dealdesk.dll").string());
  ASSERT_TRUE(pipe.ok());
  Resources found;
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { found = fileResources((dir_ / "dealdesk.dll").string()); }));
  EXPECT_TRUE(found.empty());
}

TEST_F(ModuleFileCopy, FileNamesMatchIgnoringCase) {
  writeBytes((dir_ / "dealdesk.dll").string(), {1});
  const auto upper = (dir_ / "DEALDESK.DLL").string();
  // The result carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(findFileIgnoringCase(upper), (dir_ / "dealdesk.dll").string());
  EXPECT_EQ(findFileIgnoringCase((dir_ / "dealdesk.dll").string()), (dir_ / "dealdesk.dll").string());
  EXPECT_FALSE(findFileIgnoringCase((dir_ / "topboard.dll").string()));
  EXPECT_FALSE(findFileIgnoringCase(""));
  // Two names that differ only in case: only an exact match is certain.
  writeBytes((dir_ / "Dealdesk.dll").string(), {2});
  // DEALDESK.DLL now fits two files equally well, so nothing is returned instead of a guess. This
  // needs a file system that tells case apart; elsewhere both writes would hit one file.
  EXPECT_FALSE(findFileIgnoringCase(upper));
  EXPECT_EQ(findFileIgnoringCase((dir_ / "Dealdesk.dll").string()), (dir_ / "Dealdesk.dll").string());
}

TEST(FileName, BareNamesAreLookedUpInTheCurrentFolder) {
  test::writeBytes("Bare_Name_Case.bin", {1});
  // The name comes back without a folder in front, as it was given.
  EXPECT_EQ(findFileIgnoringCase("bare_name_case.BIN"), "Bare_Name_Case.bin");
  // This test has no fixture to clean up after it, so it removes its own file.
  std::filesystem::remove("Bare_Name_Case.bin");
}

}  // namespace
}  // namespace dm::res
