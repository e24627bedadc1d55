/*
 * Works out folder paths from the environment, the account entry and /proc on each call, without
 * checking that the folders exist.
 */
#include "platform/settings/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace dm::cfg {

namespace {

std::string home() {
  const char* h = std::getenv("HOME");
  // A HOME that is set but empty counts as unset.
  if (h && *h) return h;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string xdg(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  if (v && *v == '/') return v;
  return home() + "/" + fallback;
}

}  // namespace

std::string xdgConfigHome() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::string xdgCacheHome() { return xdg("XDG_CACHE_HOME", ".cache"); }
std::string xdgDataHome() { return xdg("XDG_DATA_HOME", ".local/share"); }

std::string programFolder() {
  std::error_code ec;
  // On Linux this link leads to the running binary, whatever path or working directory it was
  // started from.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace dm::cfg
