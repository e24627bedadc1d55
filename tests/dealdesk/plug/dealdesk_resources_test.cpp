// What dealdesk.dll carries on disk: the version block the host's check reads and
// the pictures its window and card controls load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/bmp.h"
#include "platform/res/resources.h"
#include "platform/version/version.h"
#include "tests/dealdesk/plug/dealdesk_library.h"

namespace dm {
namespace {

using test::DealdeskLibrary;

// Reads the version block from the file into memory for each test. Query results point into that
// block, so they are valid as long as the fixture is.
class DealdeskVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uint32_t handle = 1;
    uint32_t size = ver::GetFileVersionInfoSize(DealdeskLibrary::path(), &handle);
    ASSERT_GT(size, 0u);
    block.resize(size);
    ASSERT_NE(ver::GetFileVersionInfo(DealdeskLibrary::path(), 0, size, block.data()), 0);
  }

  std::string text(const std::string& key) const {
    const void* value = nullptr;
    uint32_t length = 0;
    // 0409 is US English and 04E4 is code page 1252 in hexadecimal; the Translation test below
    // expects the same pair, which tells a reader where the strings are.
    std::string path = "\\StringFileInfo\\040904E4\\" + key;
    if (!ver::VerQueryValue(block.data(), path.c_str(), &value, &length)) return "<none>";
    return static_cast<const char*>(value);
  }

  std::vector<uint8_t> block;
};

TEST_F(DealdeskVersionTest, StringsTheHostChecks) {
  EXPECT_EQ(text("CompanyName"), "Brightlane");
  EXPECT_EQ(text("FileVersion"), "1.50");
  EXPECT_EQ(text("InternalName"), "dealdesk");
  EXPECT_EQ(text("FileDescription"), "Drawmaster video poker client");
}

TEST_F(DealdeskVersionTest, TranslationAndFixedVersion) {
  const void* value = nullptr;
  uint32_t length = 0;
  ASSERT_NE(ver::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length), 0);
  ASSERT_EQ(length, 4u);
  uint16_t pair[2];
  // Copied out because the block is a byte buffer and does not promise the alignment of the type.
  std::memcpy(pair, value, sizeof pair);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 0x04E4);

  ASSERT_NE(ver::VerQueryValue(block.data(), "\\", &value, &length), 0);
  ASSERT_EQ(length, sizeof(ver::VS_FIXEDFILEINFO));
  ver::VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, ver::kFixedFileInfoSignature);
  // The major number is in the high word and the minor in the low one: 1.5 gives 65536 + 5 =
  // 65541.
  EXPECT_EQ(fixed.dwFileVersionMS, (1u << 16) | 5u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
}

TEST(DealdeskPicturesTest, EveryPictureTheWindowAndCardsLoadDecodes) {
  res::Resources resources = res::fileResources(DealdeskLibrary::path());
  struct Expected {
    const char* name;
    int width;
    int height;
  };
  // Spellings here differ in case from the "CD" prefix counted below, so the lookup has to ignore
  // case.
  std::vector<Expected> expected = {
      {"cdAceofSpades", 71, 96}, {"CdJoker", 71, 96},  {"cdCardBack5", 71, 96}, {"cdKingofDiamonds", 71, 96},
      {"BTNABOUT", 32, 16},      {"BTNSOUND", 32, 16}, {"BTNEXIT", 36, 18},     {"DMICON", 32, 32},
  };
  for (const Expected& e : expected) {
    gfx::Picture picture;
    // A name that is not found must also fail here, since its data would not decode.
    EXPECT_EQ(gfx::decodeBmp(resources.picture(e.name), picture), gfx::BmpError::None) << e.name;
    EXPECT_EQ(picture.width(), e.width) << e.name;
    EXPECT_EQ(picture.height(), e.height) << e.name;
  }
  int cards = 0;
  for (const std::string& name : resources.pictureNames()) {
    // Adds 1 for each name that starts with the capitals "CD".
    cards += name.starts_with("CD");
  }
  EXPECT_EQ(cards, 62);
}

}  // namespace
}  // namespace dm
