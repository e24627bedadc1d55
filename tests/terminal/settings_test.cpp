// Settings as flags and config lines, and the local player's account name.
#include <gtest/gtest.h>

#include "terminal/options.h"
#include "terminal/private_host.h"
#include "terminal/settings.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

TEST(SettingsTest, ValuesAreCheckedWithALineSayingWhatIsWrong) {
  struct Case {
    const char* key;
    const char* value;
    const char* problem;  // nullptr: taken
  };
  // A duration needs a unit and must be above zero, so `3` and `0s` get the same complaint. A test
  // hook such as `script` is told apart from a name that is not known at all.
  const Case cases[] = {
      {"transport", "tls", nullptr},
      {"transport", "udp", "not one of auto, tls"},
      {"connect-timeout", "500ms", nullptr},
      {"connect-timeout", "3s", nullptr},
      {"connect-timeout", "3", "not a duration"},
      {"connect-timeout", "0s", "not a duration"},
      {"trusted-key", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", nullptr},
      {"trusted-key", "0011", "not a public key of 64 hexadecimal digits"},
      {"colour", "red", "unknown setting 'colour'"},
      {"script", "x.script", "'script' is a test hook and only a flag"},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh settings, so no earlier value can affect its result.
    Settings s;
    auto problem = terminalOptions().set(s, c.key, c.value);
    if (!c.problem) {
      EXPECT_FALSE(problem) << c.key << "=" << c.value << ": " << problem.value_or("");
    } else {
      ASSERT_TRUE(problem) << c.key << "=" << c.value;
      // Only part of the message is compared, which leaves the wording around it free.
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

TEST(SettingsTest, TrustedKeysAddUpAndOtherSettingsReplace) {
  Settings s;
  const std::string a(64, 'a'), b(64, 'b');
  ASSERT_FALSE(terminalOptions().set(s, "trusted-key", a));
  ASSERT_FALSE(terminalOptions().set(s, "trusted-key", b));
  ASSERT_FALSE(terminalOptions().set(s, "user", "x"));
  ASSERT_FALSE(terminalOptions().set(s, "user", "y"));
  EXPECT_EQ(s.extraKeys.size(), 2u);
  // The second key given is the second stored, and its digits are decoded: the text `bb` becomes
  // the byte 0xbb.
  EXPECT_EQ(s.extraKeys[1][0], 0xbb);
  EXPECT_EQ(s.user, "y");
}

TEST(LocalHandleTest, MakesAnAccountNameTheHostAccepts) {
  // Spaces, tabs and bytes outside ASCII are dropped, and the result is cut to 20 characters. When
  // nothing is left, as with the two bytes of the accented letter, the name falls back to
  // `player`.
  const std::pair<std::string, std::string> cases[] = {
      {"alice", "alice"}, {"first last", "firstlast"}, {std::string(30, 'z'), std::string(20, 'z')},
      {"", "player"},     {"\xc3\xa9", "player"},      {"tab\there", "tabhere"},
  };
  for (const auto& [login, handle] : cases) EXPECT_EQ(localHandle(login), handle) << login;
}

}  // namespace
}  // namespace dm::term
