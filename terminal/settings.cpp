#include "terminal/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "net/sha256.h"

namespace dm::term {

namespace {

std::string home() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// Only an absolute value counts, as the XDG layout asks.
std::string xdg(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  if (v && *v == '/') return v;
  return home() + "/" + fallback;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string loginName() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u ? u : "";
}

}  // namespace

std::string xdgConfigHome() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::string xdgCacheHome() { return xdg("XDG_CACHE_HOME", ".cache"); }
std::string xdgDataHome() { return xdg("XDG_DATA_HOME", ".local/share"); }

std::string programFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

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

std::optional<std::string> readConfigFile(const std::string& path,
                                          std::vector<std::pair<std::string, std::string>>& out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path);
  if (!in) return "cannot read the config file " + path;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) return path + ":" + std::to_string(n) + ": expected 'key = value'";
    out.emplace_back(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
  }
  return std::nullopt;
}

std::string defaultConfigPath() { return xdgConfigHome() + "/drawmaster/drawmaster.conf"; }

void fillDefaults(Settings& s) {
  if (s.user.empty()) s.user = loginName();
  if (s.cacheDir.empty()) s.cacheDir = xdgCacheHome() + "/drawmaster";
  if (s.knownHostsFile.empty()) s.knownHostsFile = xdgConfigHome() + "/drawmaster/known_hosts";
  if (s.playDataDir.empty()) s.playDataDir = xdgDataHome() + "/drawmaster/play";
}

}  // namespace dm::term
