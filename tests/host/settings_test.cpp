#include "host/settings.h"

#include <gtest/gtest.h>


namespace dm::host {
namespace {

TEST(Settings, Durations) {
  struct Case {
    const char* text;
    std::optional<long long> ms;
  };
  Case cases[] = {{"500ms", 500}, {"30s", 30000}, {"2m", 120000}, {"0s", 0}, {"5", std::nullopt},
                  {"5x", std::nullopt}, {"-1s", std::nullopt}, {"s", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    auto d = parseDuration(c.text);
    EXPECT_EQ(d.has_value(), c.ms.has_value()) << c.text;
    if (d && c.ms) {
      EXPECT_EQ(d->count(), *c.ms) << c.text;
    }
  }
}

TEST(Settings, ApplyTakesKnownKeysAndExplainsTheRest) {
  Settings s;
  EXPECT_FALSE(applySetting(s, "login-timeout", "2s"));
  EXPECT_EQ(s.loginTimeout.count(), 2000);
  EXPECT_FALSE(applySetting(s, "hash-cost", "moderate"));
  EXPECT_EQ(s.hashCost, HashCost::Moderate);
  EXPECT_FALSE(applySetting(s, "login-attempts", "3"));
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
  };
  for (const auto& c : cases) {
    auto problem = applySetting(s, c.key, c.value);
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
  Settings t;
  fillDefaults(t);
  EXPECT_EQ(t.dataDir, "/home/someone/.local/share/drawmaster/host");
}

}  // namespace
}  // namespace dm::host
