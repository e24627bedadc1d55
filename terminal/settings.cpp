#include "terminal/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "net/sha256.h"
#include "platform/settings/folders.h"

namespace dm::term {

namespace {

std::string loginName() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u ? u : "";
}

}  // namespace

const std::vector<std::string>& settingKeys() {
  static const std::vector<std::string> keys = {
      "user", "password-file", "host-program", "play-data", "cache",
      "known-hosts", "trusted-key", "transport", "connect-timeout"};
  return keys;
}

std::optional<std::string> applySetting(Settings& s, const std::string& key, const std::string& value) {
  if (key == "user") {
    s.user = value;
  } else if (key == "password-file") {
    s.passwordFile = value;
  } else if (key == "host-program") {
    s.hostProgram = value;
  } else if (key == "play-data") {
    s.playDataDir = value;
  } else if (key == "cache") {
    s.cacheDir = value;
  } else if (key == "known-hosts") {
    s.knownHostsFile = value;
  } else if (key == "trusted-key") {
    auto bytes = net::sha256FromHex(value);  // an Ed25519 public key is 32 bytes too
    if (!bytes) return key + ": '" + value + "' is not a public key of 64 hexadecimal digits";
    net::SigningPublicKey k;
    std::copy(bytes->begin(), bytes->end(), k.begin());
    s.extraKeys.push_back(k);
  } else if (key == "transport") {
    if (value == "auto") {
      s.transport = Transport::Auto;
    } else if (value == "tls") {
      s.transport = Transport::Tls;
    } else {
      return key + ": '" + value + "' is not one of auto, tls";
    }
  } else if (key == "connect-timeout") {
    long long ms = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
    std::string unit(p, value.data() + value.size());
    if (ec != std::errc() || ms <= 0 || (unit != "s" && unit != "ms")) {
      return key + ": '" + value + "' is not a duration such as 10s or 500ms";
    }
    s.connectTimeout = std::chrono::milliseconds(unit == "s" ? ms * 1000 : ms);
  } else {
    return "unknown setting '" + key + "'";
  }
  return std::nullopt;
}

std::string defaultConfigPath() { return cfg::xdgConfigHome() + "/drawmaster/drawmaster.conf"; }

void fillDefaults(Settings& s) {
  if (s.user.empty()) s.user = loginName();
  if (s.cacheDir.empty()) s.cacheDir = cfg::xdgCacheHome() + "/drawmaster";
  if (s.knownHostsFile.empty()) s.knownHostsFile = cfg::xdgConfigHome() + "/drawmaster/known_hosts";
  if (s.playDataDir.empty()) s.playDataDir = cfg::xdgDataHome() + "/drawmaster/play";
}

}  // namespace dm::term
