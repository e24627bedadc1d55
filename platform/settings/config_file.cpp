/*
 * Reads a config file into trimmed key and value pairs, appending to the caller's list and
 * stopping at the first malformed line, with the pairs before it left in place.
 */
#include "platform/settings/config_file.h"

#include <filesystem>
#include <fstream>

namespace dm::cfg {

namespace {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<std::string> readConfigFile(const std::string& path, ConfigLines& out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path);
  if (!in) return "cannot read the config file " + path;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // The first '=' splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    auto eq = t.find('=');
    if (eq == std::string::npos) return path + ":" + std::to_string(n) + ": expected 'key = value'";
    out.emplace_back(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
  }
  return std::nullopt;
}

}  // namespace dm::cfg
