/*
 * Names the default config file and fills in only the folders still empty, so a value already set
 * stays and a second call changes nothing.
 */
#include "host/settings.h"

#include "platform/settings/folders.h"

namespace dm::host {

std::string defaultConfigPath() { return cfg::xdgConfigHome() + "/drawmaster/host.conf"; }

void fillDefaults(Settings& s) {
  if (s.dataDir.empty()) s.dataDir = cfg::xdgDataHome() + "/drawmaster/host";
  if (s.modulesDir.empty()) s.modulesDir = cfg::programFolder() + "/../modules";
  if (s.bundleDir.empty()) s.bundleDir = cfg::programFolder() + "/../bundle";
}

}  // namespace dm::host
