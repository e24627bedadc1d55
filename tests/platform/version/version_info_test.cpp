// The version services on module files, as the host's version check uses them.

#include "platform/version/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/res/resources.h"

namespace dm::ver {
namespace {

// The version data of one module file, read the way the check reads it.
struct LoadedInfo {
  explicit LoadedInfo(const std::string& file) {
    // 99 is a marker: finding 0 afterwards proves that the call wrote to the handle.
    std::uint32_t handle = 99;
    size = GetFileVersionInfoSize(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // The extra byte keeps the buffer from being empty when the size is 0, and shows that a buffer
    // larger than needed is accepted.
    data.resize(size + 1);
    // A size of 0 skips the load and leaves ok false; tests that need the data assert ok or look
    // at the values themselves.
    ok = size > 0 && GetFileVersionInfo(file.c_str(), handle, size + 1, data.data()) != 0;
  }
  // The text at `path`, or nothing.
  std::optional<std::string> text(const std::string& path) const {
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (VerQueryValue(data.data(), path.c_str(), &value, &length) == 0) {
      return std::nullopt;
    }
    // Copies up to the first zero byte, so the result does not depend on the buffer. The length
    // check then shows that this zero is the one counted at the end of the value.
    const std::string s(static_cast<const char*>(value));
    EXPECT_EQ(length, s.size() + 1) << path;
    return s;
  }
  // The fixed record, or null.
  const VS_FIXEDFILEINFO* fixed() const {
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (VerQueryValue(data.data(), "\\", &value, &length) == 0) {
      return nullptr;
    }
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    // Points into data, so it is valid only while this object lives and data is not resized.
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
  std::uint32_t size = 0;
  std::vector<std::uint8_t> data;
  bool ok = false;
};

// Four bytes at offset `at` as eight hex digits. The copy through memcpy works at any alignment.
// On a little-endian machine the bytes 05 00 01 00 give "00010005". The caller must make sure that
// four bytes are there.
std::string word32(const void* p, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(p) + at, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

TEST(ClientModuleVersion, FixedRecordCarriesVersion150) {
  LoadedInfo info(DM_VERSION_DEALDESK);
  ASSERT_TRUE(info.ok);
  const auto* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
  // The check reads the halves at bytes 8 and 12.
  EXPECT_EQ(word32(fixed, 8), "00010005");
  EXPECT_EQ(word32(fixed, 12), "00000000");
  // The major number is in the high half and the minor in the low half, so 1.5 is 0x00010005.
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010005u);
  EXPECT_EQ(fixed->dwFileType, 2u);
}

TEST(ClientModuleVersion, TranslationIsUsEnglishWesternEuropean) {
  LoadedInfo info(DM_VERSION_DEALDESK);
  const void* value = nullptr;
  std::uint32_t length = 0;
  ASSERT_NE(VerQueryValue(info.data.data(), "\\VarFileInfo\\Translation", &value, &length), 0);
  // One translation is two 16-bit words, the language first and then the code page; 0x04E4 is
  // 1252.
  ASSERT_EQ(length, 4u);
  std::uint16_t pair[2];
  std::memcpy(pair, value, 4);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 0x04E4);
}

TEST(ClientModuleVersion, StringsAsTheCheckLooksThemUp) {
  LoadedInfo info(DM_VERSION_DEALDESK);
  char prefix[64];
  // The table name is the translation pair in hex. The width of four matters: without it 0x0409
  // would print as 409 and the table would not be found.
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", 0x0409, 0x04E4);
  EXPECT_EQ(std::string(prefix), "\\StringFileInfo\\040904e4\\");
  // text() gives an optional, so a missing value fails the comparison instead of passing as an
  // empty string.
  EXPECT_EQ(info.text(std::string(prefix) + "CompanyName"), "Brightlane");
  EXPECT_EQ(info.text(std::string(prefix) + "FileDescription"), "Drawmaster video poker client");
  EXPECT_EQ(info.text(std::string(prefix) + "FileVersion"), "1.50");
  EXPECT_EQ(info.text(std::string(prefix) + "InternalName"), "dealdesk");
}

// Covers each level of a path: the block name, the table name and the value name.
TEST(ClientModuleVersion, BlockNamesIgnoreCase) {
  LoadedInfo info(DM_VERSION_DEALDESK);
  EXPECT_EQ(info.text("\\STRINGFILEINFO\\040904E4\\companyname"), "Brightlane");
  EXPECT_EQ(info.text("\\stringfileinfo\\040904e4\\INTERNALNAME"), "dealdesk");
  const void* value = nullptr;
  std::uint32_t length = 0;
  EXPECT_NE(VerQueryValue(info.data.data(), "\\varfileinfo\\TRANSLATION", &value, &length), 0);
}

TEST(ClientModuleVersion, MissingValuesFailAndLeaveTheOutputsAlone) {
  LoadedInfo info(DM_VERSION_DEALDESK);
  // The paths miss in different ways: an absent value, an absent table, a name below a leaf, an
  // unknown block, and names one character too long or too short. The last ones fail if a lookup
  // accepts a matching prefix.
  for (const char* path : {"\\StringFileInfo\\040904e4\\LegalCopyright", "\\StringFileInfo\\04090000\\CompanyName",
                           "\\StringFileInfo\\040904e4\\CompanyName\\More", "\\Nothing", "\\VarFileInfo\\Translations",
                           "\\StringFileInfo\\040904e", "\\StringFileInfo\\040904e4\\CompanyNam"}) {
    // The address of info and 1234 are markers that no lookup would give, so any write to the
    // outputs on failure shows up.
    const void* value = &info;
    std::uint32_t length = 1234;
    EXPECT_EQ(VerQueryValue(info.data.data(), path, &value, &length), 0) << path;
    EXPECT_EQ(value, &info) << path;
    EXPECT_EQ(length, 1234u) << path;
  }
  const void* value = nullptr;
  std::uint32_t length = 0;
  // A null buffer and a null path are both answered with failure.
  EXPECT_EQ(VerQueryValue(nullptr, "\\", &value, &length), 0);
  EXPECT_EQ(VerQueryValue(info.data.data(), nullptr, &value, &length), 0);
}

TEST(ClientModuleVersion, FileNameIsMatchedIgnoringCase) {
  const std::filesystem::path file(DM_VERSION_DEALDESK);
  std::string upper = file.filename().string();
  for (auto& c : upper) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto size = GetFileVersionInfoSize(DM_VERSION_DEALDESK, nullptr);
  EXPECT_GT(size, 0u);
  // Just the file name is changed, not its folder. An exact open of the upper case name would fail
  // on a case-sensitive file system, so an equal size shows that the search ignored case.
  EXPECT_EQ(GetFileVersionInfoSize((file.parent_path() / upper).c_str(), nullptr), size);
}

TEST(ClientModuleVersion, FilesWithoutAVersionBlockGiveZero) {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // A missing file, a real executable without a version block, an empty device and a folder: each
  // must give 0 without an error of another kind.
  for (const std::string& file : {std::string("no-such-module.dll"), exe, std::string("/dev/null"), std::string("/")}) {
    // Starts at 7 to show that the handle is set to 0 on failure too.
    std::uint32_t handle = 7;
    EXPECT_EQ(GetFileVersionInfoSize(file.c_str(), &handle), 0u) << file;
    EXPECT_EQ(handle, 0u);
    std::vector<std::uint8_t> data(4096);
    EXPECT_EQ(GetFileVersionInfo(file.c_str(), 0, 4096, data.data()), 0) << file;
  }
  EXPECT_EQ(GetFileVersionInfoSize(nullptr, nullptr), 0u);
}

TEST(ClientModuleVersion, TooSmallABufferIsRefused) {
  const auto size = GetFileVersionInfoSize(DM_VERSION_DEALDESK, nullptr);
  std::vector<std::uint8_t> data(size, 0xAB);
  // One byte short is refused, and exactly the reported size is enough.
  EXPECT_EQ(GetFileVersionInfo(DM_VERSION_DEALDESK, 0, size - 1, data.data()), 0);
  EXPECT_EQ(GetFileVersionInfo(DM_VERSION_DEALDESK, 0, size, nullptr), 0);
  EXPECT_NE(GetFileVersionInfo(DM_VERSION_DEALDESK, 0, size, data.data()), 0);
}

TEST(ClientModuleVersion, BlockHasThePublishedLayout) {
  const auto resources = res::fileResources(DM_VERSION_DEALDESK);
  const auto block = resources.version();
  // The fixed record starts at byte 40 and is 52 bytes long, so the first child node starts at 92;
  // the checks below read that far and beyond.
  ASSERT_GT(block.size(), 92u);
  auto u16 = [&](std::size_t at) { return block[at] | block[at + 1] << 8; };
  EXPECT_EQ(static_cast<std::size_t>(u16(0)), block.size());  // wLength
  EXPECT_EQ(u16(2), 52);                                      // wValueLength: the fixed record
  EXPECT_EQ(u16(4), 0);                                       // wType: binary
  const std::string key = "VS_VERSION_INFO";
  // Each character takes two bytes, so the 15 characters fill bytes 6 to 35 and the closing zero
  // is at 36.
  for (std::size_t i = 0; i < key.size(); ++i) {
    EXPECT_EQ(u16(6 + 2 * i), key[i]);
  }
  EXPECT_EQ(u16(6 + 2 * key.size()), 0);
  EXPECT_EQ(word32(block.data(), 40), "feef04bd");  // the record starts on the next 4-byte boundary
  EXPECT_EQ(u16(92 + 4), 1);                        // StringFileInfo is a text node
  EXPECT_EQ(u16(92 + 6), 'S');
}

TEST(NewerModuleVersion, SecondTranslationAndTableAreReachable) {
  LoadedInfo info(DM_VERSION_NEWER);
  ASSERT_TRUE(info.ok);
  const auto* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(word32(fixed, 8), "00010005");
  EXPECT_EQ(word32(fixed, 12), "00000001");
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileFlags, 1u);
  const void* value = nullptr;
  std::uint32_t length = 0;
  ASSERT_NE(VerQueryValue(info.data.data(), "\\VarFileInfo\\Translation", &value, &length), 0);
  ASSERT_EQ(length, 8u);
  // The language comes first in memory and so lands in the low half: 0x0409 then 0x04E4 reads as
  // 04e40409.
  EXPECT_EQ(word32(value, 0), "04e40409");
  EXPECT_EQ(word32(value, 4), "04b00407");
  EXPECT_EQ(info.text("\\StringFileInfo\\040704B0\\CompanyName"), "Hellweg");
  // An empty value is found and has length 1 for its closing zero. That differs from the absent
  // FileVersion below, which gives no value at all.
  EXPECT_EQ(info.text("\\StringFileInfo\\040704b0\\Empty"), "");
  EXPECT_EQ(info.text("\\StringFileInfo\\040904e4\\CompanyName"), "Brightlane");
  EXPECT_EQ(info.text("\\StringFileInfo\\040704b0\\FileVersion"), std::nullopt);
}

// The expected string is in single bytes, not UTF-8, where e-acute would be the two bytes C3 A9.
TEST(NewerModuleVersion, TextComesBackInTheWesternCodePage) {
  LoadedInfo info(DM_VERSION_NEWER);
  // e-acute is 0xE9 and the euro sign 0x80 in Windows-1252; a-macron has no place.
  EXPECT_EQ(info.text("\\StringFileInfo\\040904e4\\Comments"), "caf\xE9 \x80 ?");
}

}  // namespace
}  // namespace dm::ver
