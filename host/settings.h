// Where the host finds things and how long it waits. Each setting is a flag or
// a "key = value" line of the config file ($XDG_CONFIG_HOME/drawmaster/host.conf,
// or --config PATH); a flag wins over the file, the file over the default. The
// options that set them are the rows of options.cpp.
#ifndef DM_HOST_SETTINGS_H
#define DM_HOST_SETTINGS_H

#include <chrono>
#include <string>
#include <vector>

namespace dm::host {

// Minimal is the least argon2id allows: for load tests, never for real accounts.
enum class HashCost { Minimal, Interactive, Moderate, Sensitive };

struct Settings {
  std::string listen = "127.0.0.1:7341";
  std::string dataDir;     // default $XDG_DATA_HOME/drawmaster/host
  std::string modulesDir;  // default <program folder>/../modules
  std::string bundleDir;   // default <program folder>/../bundle (init copies from it)
  std::chrono::milliseconds loginTimeout{10000};
  std::chrono::milliseconds idleTimeout{600000};
  int loginAttempts = 5;  // refusals before the link is closed
  int maxCallers = 0;     // links at once; 0: as many as the descriptor limit allows
  int maxCallersPerAddress = 16;
  int maxCallersLoggingIn = 512;      // links not yet logged in
  int maxLoginFrame = 4096;           // bytes of a frame body before login (Hello, Login)
  int maxQueuedOutput = 2 << 20;      // bytes queued for one caller
  int spareDescriptors = 8;           // held back from callers, free for the host while accepts pause
  int journalSegmentSize = 16 << 20;  // bytes of results journal before it is kept as a segment
  std::chrono::milliseconds writeTimeout{30000};
  int hashThreads = 0;                            // password checks at once; 0: this process's share of the cores
  int hashQueue = 0;                              // password checks waiting for a thread; 0: four per thread
  std::string startableModules = "topboard.dll";  // what HostStartPlug may start, comma-separated     // a write to a
                                                  // caller that does not finish in this long drops it
  HashCost hashCost = HashCost::Interactive;
  std::string tokenFile;                 // serve: one-time token file, read then deleted
  int readyFd = -1;                      // serve: "ADDR:PORT\n" is written here once listening
  int workers = 0;                       // serve: processes on the one port; 0: one per core
  int newestProtocol = 3;                // serve, test hook: refuse newer Hellos, as an older host does
  int maxKeysPerAccount = 8;             // serve: login keys one account may hold
  std::string passwordFile;              // users: the password is its first line
  std::string revokeKey;                 // users keys: the fingerprint of the key to remove
  std::string metrics;                   // serve: where the metrics page listens; empty: nowhere
  std::string accountsUrl;               // postgresql://...: accounts and results there; empty: the data folder
  std::vector<std::string> proxyRelays;  // serve: relays whose PROXY protocol header names the caller
  std::string configFile;                // the config file named by --config, if any
  bool rebuildTop = false;               // top: rebuild the table from the results journal first
  std::string resultsUser;               // results: only this handle
  std::string resultsSince;              // results: only from this moment on
};

// $XDG_CONFIG_HOME/drawmaster/host.conf (~/.config when unset).
std::string defaultConfigPath();
// Fills the folder defaults that depend on the environment and the program's place.
void fillDefaults(Settings& settings);

}  // namespace dm::host

#endif
