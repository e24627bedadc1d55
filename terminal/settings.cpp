/*
 * Supplies the per-user values that settings lack, from the system's user database, the
 * environment and the XDG folders.
 */
#include "terminal/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/settings/folders.h"

namespace dm::term {

namespace {

// The user database comes first, so a changed USER matters only when this uid has no entry there.
std::string loginName() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u ? u : "";
}

}  // namespace

std::string defaultConfigPath() { return cfg::xdgConfigHome() + "/drawmaster/drawmaster.conf"; }

// Touches empty fields only, so values already set survive.
void fillDefaults(Settings& s) {
  if (s.user.empty()) s.user = loginName();
  if (s.cacheDir.empty()) s.cacheDir = cfg::xdgCacheHome() + "/drawmaster";
  if (s.knownHostsFile.empty()) s.knownHostsFile = cfg::xdgConfigHome() + "/drawmaster/known_hosts";
  if (s.playDataDir.empty()) s.playDataDir = cfg::xdgDataHome() + "/drawmaster/play";
}

}  // namespace dm::term
