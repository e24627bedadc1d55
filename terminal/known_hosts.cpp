/*
 * Looks up a host's fingerprint in a text file and compares it with the one presented. An unknown
 * host is appended and accepted, while a mismatch or a failed write returns a refusal.
 */
#include "terminal/known_hosts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace dm::term {

std::optional<std::string> KnownHosts::pinned(const std::string& host) const {
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, fingerprint;
    // Lines with fewer than two fields are skipped, and the first line naming the host wins.
    if (fields >> name >> fingerprint && name == host) return fingerprint;
  }
  return std::nullopt;
}

std::optional<std::string> KnownHosts::check(const std::string& host, const std::string& fingerprint) {
  if (auto known = pinned(host)) {
    if (*known == fingerprint) return std::nullopt;
    return "the certificate of " + host + " has changed (" + fingerprint + ", pinned " + *known +
           "): refusing it; if the host's operator confirms the change, remove its line from " + path_;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  // Appending leaves the existing lines untouched.
  std::ofstream out(path_, std::ios::app);
  out << host << " " << fingerprint << "\n";
  // Flushing first makes a failed write show in the stream's state before it is tested.
  out.flush();
  if (!out) return "cannot pin the certificate of " + host + " in " + path_ + ": refusing to go on unpinned";
  return std::nullopt;
}

}  // namespace dm::term
