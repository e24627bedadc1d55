/*
 * Keeps the host and user name of the last login as two "key = value" lines and reads them back
 * for the login form. Saving writes a file beside the target and renames it into place, so a write
 * that fails leaves the earlier login as it was.
 */
#include "terminal/remembered_login.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/settings/config_file.h"
#include "platform/settings/folders.h"

namespace dm::term {

namespace {

// A line break would let a typed name add a line of its own to the file.
bool oneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string rememberedLoginPath() { return cfg::xdgConfigHome() + "/drawmaster/last-login"; }

RememberedLogin loadRememberedLogin(const std::string& path) {
  cfg::ConfigLines lines;
  RememberedLogin login;
  if (cfg::readConfigFile(path, lines)) return login;
  // Other keys are passed over, and a key given twice ends with its last value.
  for (const auto& [key, value] : lines) {
    if (key == "host") login.host = value;
    if (key == "user") login.user = value;
  }
  return login;
}

std::optional<std::string> saveRememberedLogin(const std::string& path, const RememberedLogin& login) {
  if (!oneLine(login.host) || !oneLine(login.user)) return "a host or user name with a line break is not kept";
  namespace fs = std::filesystem;
  std::error_code ec;
  // The result is not looked at: without the folder the open below fails, and the flush reports
  // it.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temporary = path + ".new";
  {
    // The mask takes the group and other bits off a newly created file. It applies to the whole
    // process, so it is put back right after the open.
    const mode_t old = ::umask(077);
    std::ofstream out(temporary, std::ios::trunc);
    ::umask(old);
    out << "# The last login from the window (never the password)\n"
        << "host = " << login.host << "\n"
        << "user = " << login.user << "\n";
    if (!out.flush()) return "cannot write " + temporary + ": " + std::strerror(errno);
  }
  fs::rename(temporary, path, ec);
  if (ec) return "cannot replace " + path + ": " + ec.message();
  return std::nullopt;
}

}  // namespace dm::term
