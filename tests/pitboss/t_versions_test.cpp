// TVersions read from the stand-in client modules.
#include "pitboss/t_versions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/temp_dir.h"

namespace dm {
namespace {

class TVersionsTest : public ::testing::Test {
 protected:
  // Puts a prebuilt module into the test's directory under the name to be looked up. copy_file
  // throws if the name is taken, so a second install needs a remove first.
  void install(const std::string& variant, const std::string& name) {
    std::filesystem::copy_file(std::string(VERSION_MODULES_DIR) + "/" + variant + ".so", hostDir_.dir().file(name));
  }

 private:
  test::InTempDir hostDir_;
};

TEST_F(TVersionsTest, ReadsTheClientModulesBlock) {
  install("client_1_5_0_1", "dealdesk.dll");
  // The file is stored in lower case and asked for in upper case; it is found all the same, and
  // fileName keeps the spelling of the caller.
  const TVersions v("DEALDESK.DLL");
  EXPECT_STREQ(v.fileName, "DEALDESK.DLL");
  EXPECT_GT(v.infoSize, 0u);
  EXPECT_EQ(v.language, 0x0409);
  EXPECT_EQ(v.codePage, 0x04E4);
  // The table's name is the language and then the code page, four lower-case hex digits each:
  // 0x0409 and 0x04E4 give 040904e4.
  EXPECT_STREQ(v.queryPath, "\\StringFileInfo\\040904e4\\InternalName");
  EXPECT_STREQ(v.CompanyName, "Brightlane");
  EXPECT_STREQ(v.FileDescription, "Drawmaster video poker client");
  EXPECT_STREQ(v.FileVersion, "1.50");
  EXPECT_STREQ(v.InternalName, "dealdesk");
  // Each word packs two parts of the version, the first in the upper 16 bits: 1.5 gives
  // 0x00010005, and 0.1 gives 0x00000001. The text "1.50" is a separate entry of the module.
  EXPECT_EQ(v.fileVersionHigh, 0x00010005u);
  EXPECT_EQ(v.fileVersionLow, 0x00000001u);
  EXPECT_TRUE(v.dataBuffer.empty()) << "held only while reading";
}

TEST_F(TVersionsTest, MissingFileLeavesEverythingEmpty) {
  testing::internal::CaptureStderr();
  const TVersions v("DEALDESK.DLL");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Problem: The Dll refered to dosn't exist!\n");
  // The name passed in is not kept either when the file is missing.
  EXPECT_STREQ(v.fileName, "");
  EXPECT_STREQ(v.CompanyName, "");
  EXPECT_EQ(v.infoSize, 0u);
  EXPECT_EQ(v.fileVersionHigh, 0u);
}

TEST_F(TVersionsTest, HiddenFileDoesNotCount) {
  // The file exists under exactly the name asked for, so only its leading dot can make it count as
  // missing.
  install("client_1_5_0_0", ".dealdesk.dll");
  testing::internal::CaptureStderr();
  const TVersions v(".dealdesk.dll");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Problem: The Dll refered to dosn't exist!\n");
  EXPECT_STREQ(v.CompanyName, "");
}

TEST_F(TVersionsTest, NameIsCutTo79Characters) {
  const std::string longName(79, 'm');
  install("client_1_5_0_0", longName);
  // The name is cut before the lookup: the file on disk has the 79-character name, and its strings
  // are found although seven more characters were passed.
  const TVersions v(longName + "IGNORED");
  EXPECT_EQ(std::string(v.fileName), longName);
  EXPECT_STREQ(v.InternalName, "dealdesk");
}

// The string table is found through the module's own translation, whatever
// language and code page it names, and its name is matched without regard to case.
TEST_F(TVersionsTest, ReadsTheStringsOfTheTranslationTheModuleNames) {
  struct Case {
    const char* variant;
    uint16_t language, codePage;
    const char* queryPath;
    const char* company;
  };
  const Case cases[] = {
      {"client_1_5_0_1", 0x0409, 0x04E4, "\\StringFileInfo\\040904e4\\InternalName", "Brightlane"},
      {"client_german", 0x0407, 0x04B0, "\\StringFileInfo\\040704b0\\InternalName", "Brightlane GmbH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    install(c.variant, "dealdesk.dll");
    const TVersions v("DEALDESK.DLL");
    EXPECT_EQ(v.language, c.language);
    EXPECT_EQ(v.codePage, c.codePage);
    EXPECT_STREQ(v.queryPath, c.queryPath);
    EXPECT_STREQ(v.CompanyName, c.company);
    EXPECT_STREQ(v.InternalName, "dealdesk");
    EXPECT_STREQ(v.FileVersion, "1.50");
    // Clears the name for the next install, which would otherwise throw.
    std::filesystem::remove("dealdesk.dll");
  }
}

}  // namespace
}  // namespace dm
