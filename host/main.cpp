// drawmaster-host: the host runtime for pitboss.dll and topboard.dll.
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/server.h"
#include "host/settings.h"
#include "platform/settings/config_file.h"

using namespace dm::host;

namespace {

const char* kUsage =
    "usage: drawmaster-host COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  serve              offer the game to callers\n"
    "  init               create the data folder, copy the client bundle, make the TLS certificate\n"
    "  users add NAME     make an account (asks for its password)\n"
    "  users passwd NAME  change an account's password\n"
    "  users del NAME     delete an account\n"
    "  users list         list the accounts\n"
    "  top                print the top-ten table\n"
    "\n"
    "'drawmaster-host COMMAND --help' describes a command's options.\n";

const char* kCommonOptions =
    "  --data DIR           data folder (default $XDG_DATA_HOME/drawmaster/host)\n"
    "  --config PATH        config file (default $XDG_CONFIG_HOME/drawmaster/host.conf);\n"
    "                       its lines are 'key = value' with the option names as keys\n"
    "  --help               this text\n";

struct CommandSpec {
  const char* usage;
  const char* options;
  std::set<std::string> flags;  // besides data, config, help
};

const std::map<std::string, CommandSpec>& commands() {
  static const std::map<std::string, CommandSpec> specs = {
      {"serve",
       {"drawmaster-host serve [OPTIONS]\n  Offers the game to callers until SIGINT or SIGTERM.\n",
        "  --listen ADDR:PORT   where to listen (default 127.0.0.1:7341); off loopback callers\n"
        "                       must use TLS, which needs the certificate 'init' makes\n"
        "  --modules DIR        folder of pitboss.dll and topboard.dll (default <program>/../modules)\n"
        "  --login-timeout T    time allowed from connecting to logging in (default 30s)\n"
        "  --idle-timeout T     a logged-in caller silent this long is dropped (default 10m)\n"
        "  --login-attempts N   refused logins before the link is closed (default 5)\n"
        "  --token-file PATH    accept one login with the one-time token in PATH (mode 600;\n"
        "                       line 1 the token, line 2 the handle); the file is deleted\n"
        "  --ready-fd N         write 'ADDR:PORT' and a newline to descriptor N once listening\n"
        "  T is a number with ms, s or m: 500ms, 30s, 10m.\n",
        {"listen", "modules", "login-timeout", "idle-timeout", "login-attempts", "token-file", "ready-fd"}}},
      {"init",
       {"drawmaster-host init [OPTIONS]\n  Creates the data folder and fills it; safe to run again.\n",
        "  --bundle DIR         the signed client bundle to copy (default <program>/../bundle)\n",
        {"bundle"}}},
      {"users",
       {"drawmaster-host users add|passwd|del NAME [OPTIONS]\ndrawmaster-host users list [OPTIONS]\n"
        "  Account names are 1 to 20 printable ASCII characters; passwords at least 8.\n",
        "  --password-file PATH read the password from the first line of PATH\n"
        "  --hash-cost C        interactive (default), moderate or sensitive\n",
        {"password-file", "hash-cost"}}},
      {"top", {"drawmaster-host top [OPTIONS]\n  Prints the top-ten table from TOPBOARD.DAT.\n", "", {}}},
  };
  return specs;
}

int usageError(const std::string& line) {
  std::cerr << "drawmaster-host: " << line << "\n";
  return 2;
}

struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::string> flags;
  bool help = false;
};

std::optional<std::string> parse(const std::vector<std::string>& args, const CommandSpec& entry,
                                 const std::string& command, Parsed& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      out.positional.push_back(a);
      continue;
    }
    std::string key = a.substr(2), value;
    auto eq = key.find('=');
    if (eq != std::string::npos) {
      value = key.substr(eq + 1);
      key = key.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return "option --" + key + " needs a value";
    }
    if (key != "data" && key != "config" && !entry.flags.count(key)) {
      return "unknown option --" + key + " for '" + command + "': see 'drawmaster-host " + command + " --help'";
    }
    out.flags[key] = value;
  }
  return std::nullopt;
}

std::optional<std::string> buildSettings(const Parsed& parsed, Settings& s, std::string& passwordFile) {
  dm::cfg::ConfigLines file;
  auto config = parsed.flags.count("config") ? parsed.flags.at("config") : defaultConfigPath();
  if (auto problem = dm::cfg::readConfigFile(config, file)) return problem;
  for (const auto& [key, value] : file) {
    if (auto problem = applySetting(s, key, value)) return config + ": " + *problem;
  }
  for (const auto& [key, value] : parsed.flags) {
    if (key == "config") continue;
    if (key == "password-file") {
      passwordFile = value;
    } else if (key == "token-file") {
      s.tokenFile = value;
    } else if (key == "ready-fd") {
      try {
        s.readyFd = std::stoi(value);
      } catch (const std::exception&) {
        return "--ready-fd: '" + value + "' is not a descriptor number";
      }
    } else if (auto problem = applySetting(s, key, value)) {
      return "--" + *problem;
    }
  }
  fillDefaults(s);
  return std::nullopt;
}

int runUsers(const Parsed& parsed, const Settings& s, const std::string& passwordFile) {
  static const std::map<std::string, UsersAction> actions = {
      {"add", UsersAction::Add}, {"passwd", UsersAction::Passwd}, {"del", UsersAction::Del}, {"list", UsersAction::List}};
  if (parsed.positional.empty() || !actions.count(parsed.positional[0])) {
    return usageError("users needs one of add, passwd, del, list: see 'drawmaster-host users --help'");
  }
  UsersAction action = actions.at(parsed.positional[0]);
  std::size_t wanted = action == UsersAction::List ? 1 : 2;
  if (parsed.positional.size() != wanted) {
    return usageError(action == UsersAction::List ? "users list takes no name"
                                                  : "users " + parsed.positional[0] + " needs one account NAME");
  }
  return users(s, action, wanted == 2 ? parsed.positional[1] : "", passwordFile);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  auto entry = commands().find(args[0]);
  if (entry == commands().end()) return usageError("unknown command '" + args[0] + "': see 'drawmaster-host --help'");
  Parsed parsed;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (auto problem = parse(rest, entry->second, args[0], parsed)) return usageError(*problem);
  if (parsed.help) {
    std::cout << "usage: " << entry->second.usage << "\noptions:\n" << entry->second.options << kCommonOptions;
    return 0;
  }
  if (args[0] != "users" && !parsed.positional.empty()) {
    return usageError("'" + args[0] + "' takes no argument '" + parsed.positional[0] + "'");
  }
  Settings settings;
  std::string passwordFile;
  if (auto problem = buildSettings(parsed, settings, passwordFile)) return usageError(*problem);
  if (args[0] == "serve") return serve(settings);
  if (args[0] == "init") return initDataFolder(settings);
  if (args[0] == "top") return printTopTen(settings);
  return runUsers(parsed, settings, passwordFile);
}
