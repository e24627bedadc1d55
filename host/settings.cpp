#include "host/settings.h"


#include <charconv>
#include <cstdlib>

#include "platform/settings/folders.h"

namespace dm::host {

namespace {

std::optional<int> parseCount(const std::string& text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 1) return std::nullopt;
  return v;
}

}  // namespace

const std::vector<std::string>& settingKeys() {
  static const std::vector<std::string> keys = {
      "listen", "data", "modules", "bundle", "login-timeout", "idle-timeout",
      "login-attempts", "hash-cost"};
  return keys;
}

std::optional<Millis> parseDuration(const std::string& text) {
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p == text.data() || v < 0) return std::nullopt;
  std::string unit(p, text.data() + text.size());
  if (unit == "ms") return Millis(v);
  if (unit == "s") return Millis(v * 1000);
  if (unit == "m") return Millis(v * 60000);
  return std::nullopt;
}

std::optional<std::string> applySetting(Settings& s, const std::string& key, const std::string& value) {
  auto duration = [&](Millis& out) -> std::optional<std::string> {
    auto d = parseDuration(value);
    if (!d || d->count() == 0) {
      return key + ": '" + value + "' is not a duration such as 30s or 500ms";
    }
    out = *d;
    return std::nullopt;
  };
  if (key == "listen") {
    s.listen = value;
  } else if (key == "data") {
    s.dataDir = value;
  } else if (key == "modules") {
    s.modulesDir = value;
  } else if (key == "bundle") {
    s.bundleDir = value;
  } else if (key == "login-timeout") {
    return duration(s.loginTimeout);
  } else if (key == "idle-timeout") {
    return duration(s.idleTimeout);
  } else if (key == "login-attempts") {
    auto n = parseCount(value);
    if (!n) return key + ": '" + value + "' is not a whole number of at least 1";
    s.loginAttempts = *n;
  } else if (key == "hash-cost") {
    if (value == "interactive") {
      s.hashCost = HashCost::Interactive;
    } else if (value == "moderate") {
      s.hashCost = HashCost::Moderate;
    } else if (value == "sensitive") {
      s.hashCost = HashCost::Sensitive;
    } else {
      return key + ": '" + value + "' is not one of interactive, moderate, sensitive";
    }
  } else {
    return "unknown setting '" + key + "'";
  }
  return std::nullopt;
}

std::string defaultConfigPath() { return cfg::xdgConfigHome() + "/drawmaster/host.conf"; }

void fillDefaults(Settings& s) {
  if (s.dataDir.empty()) s.dataDir = cfg::xdgDataHome() + "/drawmaster/host";
  if (s.modulesDir.empty()) s.modulesDir = cfg::programFolder() + "/../modules";
  if (s.bundleDir.empty()) s.bundleDir = cfg::programFolder() + "/../bundle";
}

}  // namespace dm::host
