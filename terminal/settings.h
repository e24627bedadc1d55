// What the terminal needs to know before it connects. Each setting is a flag or
// a "key = value" line of the config file ($XDG_CONFIG_HOME/drawmaster/drawmaster.conf,
// or --config PATH); a flag wins over the file, the file over the default. The
// options that set them are the rows of options.cpp.
#ifndef DM_TERMINAL_SETTINGS_H
#define DM_TERMINAL_SETTINGS_H

#include <chrono>
#include <string>
#include <vector>

#include "net/connector.h"
#include "net/manifest.h"
#include "terminal/host_bounds.h"

namespace dm::term {

struct Settings {
  std::string user;                              // default: the login name of this user
  std::string passwordFile;                      // connect: first line is the password
  std::string hostProgram;                       // play: default drawmaster-host beside this program
  std::string playDataDir;                       // play: default $XDG_DATA_HOME/drawmaster/play
  std::string cacheDir;                          // default $XDG_CACHE_HOME/drawmaster
  std::string knownHostsFile;                    // default $XDG_CONFIG_HOME/drawmaster/known_hosts
  std::vector<net::SigningPublicKey> extraKeys;  // trusted besides the build's key
  net::TransportChoice transport = net::TransportChoice::Auto;
  bool keyLogin = true;  // connect: register and use a login key
  std::chrono::milliseconds connectTimeout{10000};
  HostBounds bounds;       // what a host may make the terminal spend
  int scale = 0;           // 1 to 4; 0: from the display's density
  std::string script;      // test hook: scripted input, see script.h
  std::string configFile;  // the config file named by --config, if any
};

// $XDG_CONFIG_HOME/drawmaster/drawmaster.conf (~/.config when unset).
std::string defaultConfigPath();
// Fills the folder and user defaults that depend on the environment.
void fillDefaults(Settings& settings);

}  // namespace dm::term

#endif
