// Where the host finds things and how long it waits. Each setting is a flag or
// a "key = value" line of the config file ($XDG_CONFIG_HOME/drawmaster/host.conf,
// or --config PATH); a flag wins over the file, the file over the default.
#ifndef DM_HOST_SETTINGS_H
#define DM_HOST_SETTINGS_H

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dm::host {

using Millis = std::chrono::milliseconds;

enum class HashCost { Interactive, Moderate, Sensitive };

struct Settings {
  std::string listen = "127.0.0.1:7341";
  std::string dataDir;     // default $XDG_DATA_HOME/drawmaster/host
  std::string modulesDir;  // default <program folder>/../modules
  std::string bundleDir;   // default <program folder>/../bundle (init copies from it)
  Millis loginTimeout{30000};
  Millis idleTimeout{600000};
  int loginAttempts = 5;   // refusals before the link is closed
  HashCost hashCost = HashCost::Interactive;
  std::string tokenFile;   // serve: one-time token file, read then deleted
  int readyFd = -1;        // serve: "ADDR:PORT\n" is written here once listening
};

// The keys a config file or a flag may set, for --help and for checking.
const std::vector<std::string>& settingKeys();

// Applies one setting given as text. Empty when it was taken, else one line
// saying what is wrong ("login-timeout: '5x' is not a duration such as 30s or 500ms").
std::optional<std::string> applySetting(Settings& settings, const std::string& key,
                                        const std::string& value);

// $XDG_CONFIG_HOME/drawmaster/host.conf (~/.config when unset).
std::string defaultConfigPath();
// Fills the folder defaults that depend on the environment and the program's place.
void fillDefaults(Settings& settings);

// "30s", "500ms", "2m"; nothing when the text is not such a duration.
std::optional<Millis> parseDuration(const std::string& text);

}  // namespace dm::host

#endif
