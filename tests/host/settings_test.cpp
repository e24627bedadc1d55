/*
 * Checks that option text lands in the right field of Settings, that a bad value is answered with
 * a readable problem, and that the default folders follow the XDG variables. set() gives back an
 * empty optional when it takes the value and a message when it does not, so EXPECT_FALSE means
 * success here.
 */
#include <gtest/gtest.h>

#include "host/options.h"
#include "host/settings.h"

namespace dm::host {
namespace {

TEST(Settings, ApplyTakesKnownKeysAndExplainsTheRest) {
  Settings s;
  EXPECT_FALSE(hostOptions().set(s, "login-timeout", "2s"));
  EXPECT_EQ(s.loginTimeout.count(), 2000);
  EXPECT_FALSE(hostOptions().set(s, "hash-cost", "moderate"));
  EXPECT_EQ(s.hashCost, HashCost::Moderate);
  EXPECT_FALSE(hostOptions().set(s, "login-attempts", "3"));
  EXPECT_EQ(s.loginAttempts, 3);
  struct Case {
    const char* key;
    const char* value;
    const char* problemPart;
  };
  Case cases[] = {
      {"idle-timeout", "0s", "not a duration"},
      {"login-attempts", "0", "at least 1"},
      {"hash-cost", "cheap", "interactive, moderate, sensitive"},
      {"colour", "blue", "unknown setting 'colour'"},
      {"ready-fd", "3", "'ready-fd' is only a flag"},
  };
  for (const auto& c : cases) {
    auto problem = hostOptions().set(s, c.key, c.value);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(problem) << c.key;
    EXPECT_NE(problem->find(c.problemPart), std::string::npos) << *problem;
  }
}

TEST(Settings, DefaultsFollowXdg) {
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  Settings s;
  fillDefaults(s);
  EXPECT_EQ(s.dataDir, "/xdg/data/drawmaster/host");
  EXPECT_EQ(defaultConfigPath(), "/xdg/config/drawmaster/host.conf");
  ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  ::setenv("HOME", "/home/someone", 1);
  // The relative XDG_DATA_HOME counts as unset, so the folder falls back to .local/share under
  // HOME.
  Settings t;
  fillDefaults(t);
  EXPECT_EQ(t.dataDir, "/home/someone/.local/share/drawmaster/host");
}

}  // namespace
}  // namespace dm::host
