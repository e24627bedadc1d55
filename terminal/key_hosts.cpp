/*
 * Keeps a text file of host and user pairs, read afresh on each call, so no copy in memory can go
 * stale. add and remove first ask has and leave the file untouched when there is nothing to
 * change; otherwise both go through rewrite.
 */
#include "terminal/key_hosts.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/settings/folders.h"

namespace dm::term {

namespace {

std::string lineOf(const std::string& host, const std::string& user) { return host + " " + user; }

}  // namespace

bool KeyHosts::has(const std::string& host, const std::string& user) const {
  std::ifstream in(path_);
  const std::string wanted = lineOf(host, user);
  for (std::string line; std::getline(in, line);) {
    // The whole line must match, so the host has to be written exactly as it was when added. A
    // missing file yields no lines and so no match.
    if (line == wanted) return true;
  }
  return false;
}

std::optional<std::string> KeyHosts::add(const std::string& host, const std::string& user) {
  return has(host, user) ? std::nullopt : rewrite(host, user, true);
}

std::optional<std::string> KeyHosts::remove(const std::string& host, const std::string& user) {
  return has(host, user) ? rewrite(host, user, false) : std::nullopt;
}

// The whole list again, through a temporary file, so a crash leaves the old or the new one.
std::optional<std::string> KeyHosts::rewrite(const std::string& host, const std::string& user, bool keep) {
  std::vector<std::string> lines;
  {
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      // Dropping every equal line serves both callers: remove is then finished, and add puts a
      // single entry at the end.
      if (line != lineOf(host, user)) lines.push_back(line);
    }
  }
  if (keep) lines.push_back(lineOf(host, user));
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  // The temporary file sits in the same folder because rename cannot cross file systems; the
  // process id keeps two running terminals from writing to the same one.
  const std::string temp = path_ + ".new." + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& line : lines) out << line << "\n";
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return "cannot write " + temp + ": the list of hosts that hold this terminal's key stays as it was";
    }
  }
  std::filesystem::rename(temp, path_, ec);
  if (ec) return "cannot replace " + path_ + ": " + ec.message();
  return std::nullopt;
}

std::string defaultKeyHostsPath() { return cfg::xdgDataHome() + "/drawmaster/login_key.hosts"; }

}  // namespace dm::term
