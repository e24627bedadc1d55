// drawmaster-host: the host runtime for pitboss.dll and topboard.dll.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/project_version.h"
#include "host/commands.h"
#include "host/control_socket.h"
#include "host/options.h"
#include "host/server.h"
#include "host/settings.h"
#include "host/tls_command.h"

using namespace dm::host;

namespace {

// Flags that take no value.
const std::vector<std::string_view> kSwitches = {"rebuild"};

// Returns the exit status for wrong usage, so callers can print and leave in one statement.
int usageError(const std::string& line) {
  std::cerr << "drawmaster-host: " << line << "\n";
  return 2;
}

int runUsers(const std::vector<std::string>& words, const dm::cfg::CommandLine& line, const Settings& s) {
  static const std::map<std::string, UsersAction> actions = {{"add", UsersAction::Add},
                                                             {"passwd", UsersAction::Passwd},
                                                             {"del", UsersAction::Del},
                                                             {"list", UsersAction::List},
                                                             {"keys", UsersAction::Keys}};
  if (words.empty() || !actions.count(words[0])) {
    return usageError("users needs one of add, passwd, del, list, keys: see 'drawmaster-host users --help'");
  }
  UsersAction action = actions.at(words[0]);
  // The option table is asked about `users` as a whole, so limits for a single action are enforced
  // here. The typed flags are examined, not the settings, because a setting may hold a default and
  // does not show what the user wrote.
  for (const auto& [key, value] : line.flags) {
    const bool setsPassword = action == UsersAction::Add || action == UsersAction::Passwd;
    if (!setsPassword && (key == "password-file" || key == "hash-cost")) {
      return usageError("unknown option --" + key + " for 'users " + words[0] + "': only add and passwd take it");
    }
    if (action != UsersAction::Keys && key == "revoke") {
      return usageError("unknown option --revoke for 'users " + words[0] + "': only keys takes it");
    }
  }
  // The action word itself is counted: "users list" is one word, "users add alice" is two.
  std::size_t wanted = action == UsersAction::List ? 1 : 2;
  if (words.size() != wanted) {
    return usageError(action == UsersAction::List ? "users list takes no name"
                                                  : "users " + words[0] + " needs one account NAME");
  }
  // Past the count check words[1] exists for every action but list. Keys goes to its own function,
  // which also takes the key to revoke, so users() is not called with that action.
  if (action == UsersAction::Keys) return userKeys(s, words[1], s.revokeKey);
  return users(s, action, wanted == 2 ? words[1] : "");
}

int runTls(const std::vector<std::string>& words, const Settings& s) {
  static const std::map<std::string, TlsAction> actions = {
      {"show", TlsAction::Show}, {"renew", TlsAction::Renew}, {"switch", TlsAction::Switch}};
  // Testing the name here keeps the at() below from throwing.
  if (words.size() != 1 || !actions.count(words[0])) {
    return usageError("tls needs one of show, renew, switch: see 'drawmaster-host tls --help'");
  }
  return tlsCommand(s, actions.at(words[0]));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << usageText();
    // Help that was asked for is a success. A call without arguments prints the same text but
    // returns 2, so a script that lost its arguments notices.
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version" || args[0] == "version") {
    std::cout << "drawmaster-host " << DM_PROJECT_VERSION << "\n";
    return 0;
  }
  // The command is settled before the options are read, since which flags are allowed and which
  // help is shown depend on it.
  const CommandInfo* command = findCommand(args[0]);
  if (!command) return usageError("unknown command '" + args[0] + "': see 'drawmaster-host --help'");
  dm::cfg::CommandLine line;
  // The command word is skipped, so line.words holds only what follows it. kSwitches names the
  // flags without a value, so that "--rebuild" does not take the next word as its own.
  if (auto problem = dm::cfg::splitCommandLine({args.begin() + 1, args.end()}, line, kSwitches))
    return usageError(*problem);
  // This comes before the help, so an unknown flag is reported even when --help is given as well.
  if (auto key = hostOptions().unknownFlag(line, args[0])) {
    return usageError("unknown option --" + *key + " for '" + args[0] + "': see 'drawmaster-host " + args[0] +
                      " --help'");
  }
  // Help is answered before any settings are applied, so a problem with the configuration cannot
  // keep it from being shown.
  if (line.help) {
    std::cout << commandHelp(*command);
    return 0;
  }
  // users and tls check their own words in runUsers and runTls; for the other commands a stray
  // word is an error and is not silently dropped.
  if (args[0] != "users" && args[0] != "tls" && !line.words.empty()) {
    return usageError("'" + args[0] + "' takes no argument '" + line.words[0] + "'");
  }
  Settings settings;
  // Every command below relies on both steps having run in this order: the given options and
  // configuration first, then the defaults.
  if (auto problem = hostOptions().apply(line, defaultConfigPath(), settings)) return usageError(*problem);
  fillDefaults(settings);
  if (args[0] == "serve") return serve(settings);
  if (args[0] == "init") return initDataFolder(settings);
  if (args[0] == "top") return printTopTen(settings, settings.rebuildTop);
  if (args[0] == "results") return listResults(settings, settings.resultsUser, settings.resultsSince);
  if (args[0] == "status") return askStatus(settings.dataDir);
  if (args[0] == "tls") return runTls(line.words, settings);
  // The command that reaches this point is taken to be users. A new command needs its own test
  // above, or its words would be read as a users action.
  return runUsers(line.words, line, settings);
}
