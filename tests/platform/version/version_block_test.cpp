// Writing version blocks from their description, and reading damaged ones.

#include "platform/version/version_block.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/version/version.h"

namespace dm::ver {
namespace {

// The damage tests run each of these against every block that loads. They mix the root, its empty
// spelling, leaf values, inner nodes that hold children, and a path ten names deep that goes
// further down than the description below builds.
const char* const kPaths[] = {
    "\\",
    "",
    "\\VarFileInfo\\Translation",
    "\\StringFileInfo\\040904e4\\CompanyName",
    "\\StringFileInfo\\040904e4\\FileVersion",
    "\\StringFileInfo\\040904e4",
    "\\StringFileInfo",
    "\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j",
};

// The sample that most tests here build on. It leaves out PRODUCTVERSION so that the default can
// be tested, and it writes the table name as 040904E4 while kPaths asks for 040904e4, so lookups
// that succeed also show that case is ignored.
VersionDescription clientDescription() {
  std::string error;
  auto d = parseVersionText(
      "FILEVERSION 1, 5, 0, 0\n"
      "TRANSLATION 0x0409, 0x04E4\n"
      "STRINGTABLE \"040904E4\"\n"
      "VALUE \"CompanyName\", \"Brightlane\"\n"
      "VALUE \"FileVersion\", \"1.50\"\n",
      error);
  EXPECT_TRUE(d) << error;
  return *d;
}

// Loads `block` the way GetFileVersionInfo does and runs every query; any
// answer must point inside the loaded buffer.
void queryEverything(const std::vector<std::uint8_t>& block, const std::string& label) {
  const auto size = versionInfoSize(block);
  // Size 0 means the block was refused, which is a valid outcome for damaged input, so there is
  // nothing to load or query.
  if (size == 0) {
    return;
  }
  std::vector<std::uint8_t> buffer(size);
  // A fatal failure here leaves only this helper; the caller's loop goes on with its next block,
  // which is why the label has to tell the rounds apart.
  ASSERT_NE(loadVersionInfo(block, size, buffer.data()), 0) << label;
  for (const char* path : kPaths) {
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (VerQueryValue(buffer.data(), path, &value, &length) != 0) {
      const auto* p = static_cast<const std::uint8_t*>(value);
      // The end may equal the end of the buffer, so an empty value at the very end passes. Only a
      // range that runs past it, or starts before the data, fails.
      EXPECT_TRUE(p >= buffer.data() && p + length <= buffer.data() + buffer.size()) << label << " " << path;
    }
  }
}

// The text mixes decimal and hex numbers, upper and lower case keywords, a comment line and an
// empty value, so one parse covers all these spellings.
TEST(VersionText, DescribesEveryField) {
  std::string error;
  const auto d = parseVersionText(
      "# comment\n"
      "FILEVERSION 1, 2, 3, 4\n"
      "PRODUCTVERSION 5, 6, 7, 65535\n"
      "FILEFLAGSMASK 0x17\nFILEFLAGS 1\nFILEOS 4\nFILETYPE 1\nFILESUBTYPE 9\n"
      "TRANSLATION 0x0409, 0x04E4, 0x0407, 1200\n"
      "STRINGTABLE \"040904e4\"\nVALUE \"A\", \"x\"\n"
      "stringtable \"04071200\"\nvalue \"B\", \"\"\n",
      error);
  ASSERT_TRUE(d) << error;
  VersionDescription expected;
  const std::uint16_t fileVersion[4] = {1, 2, 3, 4};
  const std::uint16_t productVersion[4] = {5, 6, 7, 65535};
  std::copy_n(fileVersion, 4, expected.fileVersion);
  std::copy_n(productVersion, 4, expected.productVersion);
  expected.fileFlagsMask = 0x17;
  expected.fileFlags = 1;
  expected.fileOs = 4;
  expected.fileType = 1;
  expected.fileSubtype = 9;
  // The four numbers after TRANSLATION are read as two pairs of language and code page; 0x0409,
  // 0x04E4, 0x0407, 1200 becomes two entries.
  expected.translations = {{0x0409, 0x04E4}, {0x0407, 1200}};
  expected.stringTables = {{"040904e4", {{"A", "x"}}}, {"04071200", {{"B", ""}}}};
  EXPECT_EQ(*d, expected);
}

TEST(VersionText, ProductVersionDefaultsToFileVersion) {
  const auto d = clientDescription();
  EXPECT_EQ(std::vector<int>(d.productVersion, d.productVersion + 4), (std::vector<int>{1, 5, 0, 0}));
}

TEST(VersionText, ErrorsNameTheLineAndTheFault) {
  // Duplicates are found ignoring case: 040904E4 and 040904e4 are one table, A and a one value.
  // The UTF-8 cases are a lead byte with nothing after it (C3) and an encoded surrogate (ED A0
  // 80), which strict UTF-8 forbids although its bytes look well formed.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no FILEVERSION statement"},
      {"FILEVERSION 1, 5, 0\n", "line 1: FILEVERSION: expected ','"},
      {"FILEVERSION 1, 5, 0, 70000\n", "70000 is outside 0 to 65535"},
      {"FILEVERSION 1, 5, 0, 0\nFILEVERSION 1, 5, 0, 0\n", "line 2: FILEVERSION is given twice"},
      {"FILEVERSION 1, 5, 0, 0\nVALUE \"A\", \"b\"\n", "line 2: VALUE must follow a STRINGTABLE"},
      {"FILEVERSION 1, 5, 0, 0\nSTRINGTABLE \"0409\"\n", "is not eight hex digits"},
      {"FILEVERSION 1, 5, 0, 0\nSTRINGTABLE \"040904zz\"\n", "is not eight hex digits"},
      {"FILEVERSION 1, 5, 0, 0\nSTRINGTABLE \"040904E4\"\nSTRINGTABLE \"040904e4\"\n",
       "line 3: STRINGTABLE 040904e4 is given twice"},
      {"FILEVERSION 1,5,0,0\nSTRINGTABLE \"040904E4\"\nVALUE \"A\", \"1\"\nVALUE \"a\", \"2\"\n",
       "line 4: VALUE a is given twice"},
      {"FILEVERSION 1,5,0,0\nSTRINGTABLE \"040904E4\"\nVALUE \"\", \"1\"\n", "the name is empty"},
      {"FILEVERSION 1,5,0,0\nSTRINGTABLE \"040904E4\"\nVALUE \"A\", \"\xC3\"\n", "is not valid UTF-8"},
      {"FILEVERSION 1,5,0,0\nSTRINGTABLE \"040904E4\"\nVALUE \"A\", \"\xED\xA0\x80\"\n", "is not valid UTF-8"},
      {"FILEVERSION 1, 5, 0, 0\nTRANSLATION 0x0409\n", "line 2: TRANSLATION: expected ','"},
      {"FILEVERSION 1, 5, 0, 0\nTRANSLATION 0x0409, 0x04E4,\n", "line 2: TRANSLATION: expected a number"},
      {"FILEVERSION 1, 5, 0, 0\nCOMPANY \"x\"\n", "line 2: unknown statement 'COMPANY'"},
      {"FILEVERSION 1, 5, 0, 0\nFILEOS -1\n", "-1 is outside"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseVersionText(c.text, error)) << c.text;
    // The expected text is searched for inside the message, so a case may give just the part that
    // matters and leave out the line number.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(VersionBlock, OversizedBlockIsRefused) {
  auto d = clientDescription();
  // Text is stored as UTF-16, so 40000 characters take 80000 bytes, more than the 65535 that a
  // 16-bit length can state. The builder must throw rather than let the length wrap round.
  d.stringTables[0].strings.push_back({"Comments", std::string(40000, 'x')});
  EXPECT_THROW(buildVersionBlock(d), std::invalid_argument);
}

TEST(VersionBlock, BlockInMemoryReadsLikeOneFromAFile) {
  const auto block = buildVersionBlock(clientDescription());
  const auto size = versionInfoSize(block);
  // The loaded form needs more room than the block itself, because converted copies of the texts
  // are placed behind it.
  ASSERT_GT(size, block.size());
  std::vector<std::uint8_t> buffer(size);
  ASSERT_NE(loadVersionInfo(block, size, buffer.data()), 0);
  // Loading keeps the block unchanged at the front of the buffer.
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + block.size()), block);
  const void* value = nullptr;
  std::uint32_t length = 0;
  ASSERT_NE(VerQueryValue(buffer.data(), "\\StringFileInfo\\040904e4\\FileVersion", &value, &length), 0);
  EXPECT_STREQ(static_cast<const char*>(value), "1.50");
  // The length counts the closing zero: four characters of "1.50" and one more.
  EXPECT_EQ(length, 5u);
  // An empty path is the root, as "\" is.
  ASSERT_NE(VerQueryValue(buffer.data(), "", &value, &length), 0);
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
}

TEST(VersionBlock, EveryTruncationIsRefused) {
  const auto block = buildVersionBlock(clientDescription());
  // Starts with an empty span and stops one byte short of the whole. The root states the full
  // length of the block, so every shorter span contradicts it.
  for (std::size_t size = 0; size < block.size(); ++size) {
    EXPECT_EQ(versionInfoSize(std::span(block).first(size)), 0u) << size;
  }
}

TEST(VersionBlock, WrongRootIsRefused) {
  auto block = buildVersionBlock(clientDescription());
  // The key follows three 16-bit words (length, value length, type), hence byte 6. Changing only
  // the case is enough to be refused: the root key is matched exactly, unlike the names in a query
  // path.
  block[6] = 'v';  // the key's first character
  EXPECT_EQ(versionInfoSize(block), 0u);
  block = buildVersionBlock(clientDescription());
  // The key's 15 characters and closing zero take 32 bytes from byte 6, ending at 38; padding to a
  // multiple of 4 puts the record at 40. Flipping one bit there spoils the signature but leaves
  // the tree intact.
  block[40] ^= 1;  // the fixed record's signature
  std::vector<std::uint8_t> buffer(versionInfoSize(block));
  ASSERT_NE(loadVersionInfo(block, static_cast<std::uint32_t>(buffer.size()), buffer.data()), 0);
  const void* value = nullptr;
  std::uint32_t length = 0;
  // A bad signature makes just the root query fail. The block still loads, and the strings can
  // still be reached.
  EXPECT_EQ(VerQueryValue(buffer.data(), "\\", &value, &length), 0);
  EXPECT_NE(VerQueryValue(buffer.data(), "\\StringFileInfo\\040904e4\\CompanyName", &value, &length), 0);
}

TEST(VersionBlock, ShrunkAndStretchedLengthsStayInBounds) {
  const auto block = buildVersionBlock(clientDescription());
  // Steps through every 16-bit word of the block, so lengths, types, keys and values are all hit
  // in turn, not just the length fields.
  for (std::size_t at = 0; at + 1 < block.size(); at += 2) {
    for (std::uint16_t value : {0, 1, 6, 0x7FFF, 0xFFFF}) {
      // A fresh copy each time keeps the damage to one word, so the label names the exact cause of
      // a failure.
      auto damaged = block;
      // Low byte first, as the block stores its words: 0x7FFF goes in as FF 7F.
      damaged[at] = static_cast<std::uint8_t>(value);
      damaged[at + 1] = static_cast<std::uint8_t>(value >> 8);
      queryEverything(damaged, "word " + std::to_string(at) + " = " + std::to_string(value));
    }
  }
}

TEST(VersionBlock, GarbageStaysInBounds) {
  // The fixed seed repeats the same blocks on each run with the same library, so the round number
  // in a failure is enough to find the block again.
  std::mt19937 random(1501);
  std::uniform_int_distribution<int> byte(0, 255);
  const auto good = buildVersionBlock(clientDescription());
  for (int round = 0; round < 2000; ++round) {
    // Keep the root's header and key half the time, so the walk gets deeper.
    std::vector<std::uint8_t> block(good.size());
    for (auto& b : block) {
      b = static_cast<std::uint8_t>(byte(random));
    }
    if (round % 2 == 0) {
      // These 40 bytes are the three header words, the 32-byte key and 2 bytes of padding. The
      // length among them is right for this block, so the even rounds get past the root check,
      // while the odd ones nearly always stop there.
      std::copy_n(good.begin(), 40, block.begin());
    }
    queryEverything(block, "round " + std::to_string(round));
  }
}

TEST(VersionBlock, QueriesOnAnUnloadedBufferStayInsideTheLargestBlock) {
  // However the first word reads, a query touches at most the 16-bit length
  // and the copies after it, so a buffer this large can hold anything.
  std::mt19937 random(7);
  const auto good = buildVersionBlock(clientDescription());
  // 65536 bytes cover the largest length the first word can state, and 32768 more are left for the
  // text copies behind it.
  std::vector<std::uint8_t> buffer(0x10000 + 0x8000 + 8);
  for (int round = 0; round < 50; ++round) {
    for (auto& b : buffer) {
      b = static_cast<std::uint8_t>(random());
    }
    // Bytes 0 and 1 stay random, so the stated length differs from round to round while the key
    // still matches. The buffer never goes through loadVersionInfo, so the query must keep its own
    // bounds.
    std::copy_n(good.begin() + 2, 38, buffer.begin() + 2);  // a root key, a random length
    for (const char* path : kPaths) {
      const void* value = nullptr;
      std::uint32_t length = 0;
      if (VerQueryValue(buffer.data(), path, &value, &length) != 0) {
        const auto* p = static_cast<const std::uint8_t*>(value);
        EXPECT_TRUE(p >= buffer.data() && p + length <= buffer.data() + buffer.size()) << round << " " << path;
      }
    }
  }
}

}  // namespace
}  // namespace dm::ver
