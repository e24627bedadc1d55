// PLUGDLLVERIFY against the host's own "DEALDESK.DLL" in the current directory.
#include <array>

#include "tests/pitboss/pitboss_fixture.h"

namespace dm::test {
namespace {

// The parts run from most to least significant; fixedRecord packs them in pairs into two 32-bit
// words.
struct FixedVersion {
  uint16_t major, minor, release, build;
};

// The published fixed record: signature, structure version, then the file version.
std::array<uint8_t, 52> fixedRecord(FixedVersion v) {
  // Only the first 16 of the 52 bytes are set below; the other 36 stay zero.
  std::array<uint8_t, 52> record{};
  const uint32_t words[] = {0xFEEF04BD, 0x00010000, uint32_t(v.major) << 16 | v.minor,
                            uint32_t(v.release) << 16 | v.build};
  std::memcpy(record.data(), words, sizeof words);
  return record;
}

// The defaults equal the texts of the client_1_5_0_0 module, so a case changes only the string it
// is about.
struct CallerStrings {
  std::string company = "Brightlane";
  std::string internal = "dealdesk";
  std::string version = "1.50";
  std::string description = "Drawmaster video poker client";
};

// The returned code with the four buffers as they stand after the call, since PLUGDLLVERIFY
// overwrites what the caller passed in.
struct Answer {
  uint16_t code;
  std::string company, internal, version, description;
};

class VersionCheck : public PitbossTest {
 protected:
  void hostModule(const std::string& variant, const std::string& nameOnHost = "dealdesk.dll") {
    std::filesystem::copy_file(std::string(VERSION_MODULES_DIR) + "/" + variant + ".so", dir.file(nameOnHost));
  }

  // Calls PLUGDLLVERIFY as a caller would, without a PLUGTYPE before it. Each string travels in a
  // writable buffer of 250 characters and a zero, because the host module's values come back in
  // the same place. The returned Answer holds copies, so it outlives the buffers.
  Answer verify(uint32_t mode, FixedVersion caller, const CallerStrings& s = {}) {
    const std::array<uint8_t, 52> record = fixedRecord(caller);
    char company[251], internal[251], version[251], description[251];
    std::snprintf(company, sizeof company, "%s", s.company.c_str());
    std::snprintf(internal, sizeof internal, "%s", s.internal.c_str());
    std::snprintf(version, sizeof version, "%s", s.version.c_str());
    std::snprintf(description, sizeof description, "%s", s.description.c_str());
    const uint16_t code = PLUGDLLVERIFY(1, mode, record.data(), company, internal, version, description);
    return {code, company, internal, version, description};
  }
};

struct CodeCase {
  const char* name;
  const char* hostVariant;
  uint32_t mode;
  FixedVersion caller;
  CallerStrings strings;
  uint16_t code;
};

TEST_F(VersionCheck, CodesTable) {
  CallerStrings lowerCompany;
  lowerCompany.company = "brightlane";
  CallerStrings otherMaker;
  otherMaker.company = "Somebody Else";
  CallerStrings noDescription;
  noDescription.description = "";
  CallerStrings noCompany;
  noCompany.company = "";
  CallerStrings noInternal;
  noInternal.internal = "";
  CallerStrings noVersion;
  noVersion.version = "";
  const CodeCase cases[] = {
      {"same version, company in other case", "client_1_5_0_0", 1, {1, 5, 0, 0}, lowerCompany, 0},
      {"older minor", "client_1_5_0_0", 1, {1, 4, 9, 9}, {}, 3},
      {"older build", "client_1_5_0_1", 1, {1, 5, 0, 0}, {}, 2},
      {"newer major", "client_1_5_0_0", 1, {2, 0, 0, 0}, {}, 4},
      {"newer minor, older build", "client_1_5_0_1", 1, {1, 6, 0, 0}, {}, 2},
      {"newer build", "client_1_5_0_0", 1, {1, 5, 0, 3}, {}, 0},
      {"newer major before older build", "client_1_5_0_1", 1, {2, 0, 0, 0}, {}, 4},
      {"major 32768: the high half is negative, so older", "client_1_5_0_0", 1, {0x8000, 0, 0, 0}, {}, 3},
      {"release 32768: the low half is negative, so older", "client_1_5_0_0", 1, {1, 5, 0x8000, 0}, {}, 2},
      {"mode 0", "client_1_5_0_0", 0, {1, 5, 0, 0}, {}, 7},
      {"mode 2", "client_1_5_0_0", 2, {1, 5, 0, 0}, {}, 7},
      {"another maker", "client_1_5_0_0", 1, {1, 5, 0, 0}, otherMaker, 7},
      {"another maker, older version", "client_1_5_0_0", 1, {1, 0, 0, 0}, otherMaker, 7},
      {"empty description", "client_1_5_0_0", 1, {1, 5, 0, 0}, noDescription, 1},
      {"empty company beats 7", "client_1_5_0_0", 1, {1, 5, 0, 0}, noCompany, 1},
      {"empty internal name", "client_1_5_0_0", 1, {1, 4, 0, 0}, noInternal, 1},
      {"empty file version, mode 0", "client_1_5_0_0", 0, {1, 5, 0, 0}, noVersion, 1},
  };
  for (const CodeCase& c : cases) {
    // Needed because hostModule cannot copy over an existing file; in the first round there is
    // nothing to remove, which is no error.
    std::filesystem::remove(dir.file("dealdesk.dll"));
    hostModule(c.hostVariant);
    EXPECT_EQ(verify(c.mode, c.caller, c.strings).code, c.code) << c.name;
  }
}

TEST_F(VersionCheck, BuffersComeBackWithTheHostModulesValuesWhateverTheCode) {
  hostModule("client_1_5_0_0");
  CallerStrings caller{"brightlane", "old internal", "0.9", "old description"};
  // The two modes give codes 0 and 7. The buffers are filled either way, and the company returns
  // in the host module's spelling, not the caller's.
  for (uint32_t mode : {1u, 0u}) {
    const Answer a = verify(mode, {1, 5, 0, 0}, caller);
    EXPECT_EQ(a.company, "Brightlane");
    EXPECT_EQ(a.internal, "dealdesk");
    EXPECT_EQ(a.version, "1.50");
    EXPECT_EQ(a.description, "Drawmaster video poker client");
  }
}

TEST_F(VersionCheck, HostModuleNameMatchesIgnoringCase) {
  hostModule("client_1_5_0_0", "DealDesk.DLL");
  testing::internal::CaptureStderr();
  EXPECT_EQ(verify(1, {1, 5, 0, 0}).code, 0);
  // Silence on stderr shows that the file was really found under its mixed-case name.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VersionCheck, MissingHostModuleSaysSoInOneLineAndChecksWithEmptyValues) {
  testing::internal::CaptureStderr();
  const Answer a = verify(1, {1, 5, 0, 0});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Problem: The Dll refered to dosn't exist!\n");
  // The caller's maker is compared with an empty company, so it counts as another maker.
  EXPECT_EQ(a.code, 7);
  EXPECT_EQ(a.company + a.internal + a.version + a.description, "");
  CallerStrings noDescription;
  noDescription.description = "";
  testing::internal::CaptureStderr();
  // The empty string of the caller still comes first, even with no host module to compare with.
  EXPECT_EQ(verify(1, {1, 5, 0, 0}, noDescription).code, 1);
  // Ends the capture; its text was already checked above.
  testing::internal::GetCapturedStderr();
}

TEST_F(VersionCheck, DirectoryOfTheModulesNameCountsAsMissing) {
  // The name exists but is not a file, so an existence check alone would not be enough.
  std::filesystem::create_directory(dir.file("dealdesk.dll"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(verify(1, {1, 5, 0, 0}).code, 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Problem: The Dll refered to dosn't exist!\n");
}

TEST_F(VersionCheck, HostModuleWithoutVersionInformationChecksQuietlyWithEmptyValues) {
  // One module lacks a version block, the other is 300 bytes that are no module at all. Both files
  // exist, so the message about a missing file must not appear.
  for (const char* variant : {"client_bare", "not_a_module"}) {
    std::filesystem::remove(dir.file("dealdesk.dll"));
    if (std::string(variant) == "not_a_module") {
      writeBytes(dir.file("dealdesk.dll"), std::vector<uint8_t>(300, 0x42));
    } else {
      hostModule(variant);
    }
    testing::internal::CaptureStderr();
    const Answer a = verify(1, {1, 5, 0, 0});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << variant;
    EXPECT_EQ(a.code, 7) << variant;
    EXPECT_EQ(a.company + a.internal + a.version + a.description, "") << variant;
  }
}

TEST_F(VersionCheck, LongValuesAreCutTo250Characters) {
  hostModule("client_long_texts");
  const Answer a = verify(1, {1, 5, 0, 0});
  EXPECT_EQ(a.code, 0);
  // The result fills the 251-byte buffer exactly, with its last byte left for the zero. The code
  // is still 0 although the descriptions differ: only an empty one matters.
  EXPECT_EQ(a.description, std::string(250, 'D'));
}

TEST_F(VersionCheck, TheRealClientModuleWhenItHasBeenBuilt) {
  if (!std::filesystem::exists(DEALDESK_MODULE_PATH)) GTEST_SKIP() << "dealdesk.dll is not built in this tree";
  std::filesystem::copy_file(DEALDESK_MODULE_PATH, dir.file("dealdesk.dll"));
  // The three texts "x" only have to be non-empty; the maker is the one text that is compared,
  // without regard to case.
  const Answer a = verify(1, {1, 5, 0, 0}, {"brightlane", "x", "x", "x"});
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.company, "Brightlane");
  EXPECT_EQ(a.internal, "dealdesk");
  EXPECT_EQ(a.version, "1.50");
  EXPECT_EQ(a.description, "Drawmaster video poker client");
}

// A host module whose one translation is not 0409 04E4 is read through that
// translation: its maker is compared and its texts come back.
TEST_F(VersionCheck, AHostModuleInAnotherTranslationIsReadThroughIt) {
  hostModule("client_german");
  const Answer same = verify(1, {1, 5, 0, 0}, {"Brightlane GmbH", "dealdesk", "1.50", "Drawmaster Videopoker"});
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.company, "Brightlane GmbH");
  EXPECT_EQ(same.description, "Drawmaster Videopoker");
  // Naming only the company leaves the other strings at their defaults, not empty, so the version
  // check is reached and gives 3.
  EXPECT_EQ(verify(1, {1, 4, 0, 0}, {"Brightlane GmbH"}).code, 3);
  EXPECT_EQ(verify(1, {1, 5, 0, 0}).code, 7) << "another maker";
}

}  // namespace
}  // namespace dm::test
