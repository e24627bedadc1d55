#pragma once

// One table of options per program: each row is a flag (--name VALUE or
// --name=VALUE) and, unless it says otherwise, a `name = value` line of the
// program's config file. The same rows produce --help, check the flags, read
// the config file, and are what the manual pages are made from.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings/config_file.h"

namespace dm::cfg {

enum class OptionKind {
  Setting,   // a flag and a config-file key
  FlagOnly,  // a flag only: it names something of this one run
  TestHook,  // a flag only, for tests; left out of --help and the manual
};

struct OptionInfo {
  std::string_view name;         // the flag without "--", and the config key
  std::string_view placeholder;  // the value's name in help: "DIR", "T"
  std::string_view help;         // one paragraph; --help wraps it
  std::string_view command{};    // the one command that takes it; empty: every command
  OptionKind kind = OptionKind::Setting;
};

// Takes one value; nothing when taken, else what is wrong with it ("'5x' is not
// a duration such as 30s or 500ms"), without the option's name.
template <class S>
using OptionSetter = std::function<std::optional<std::string>(S&, const std::string& value)>;

template <class S>
struct Option {
  OptionInfo info;
  OptionSetter<S> set;
};

// A command line split into words and flags, both in the order given.
struct CommandLine {
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> flags;
  bool help = false;     // --help or -h anywhere
  bool version = false;  // --version anywhere
};

// Nothing, or one line such as "option --user needs a value". A flag named in
// `switches` takes no value and is recorded with the value "yes".
std::optional<std::string> splitCommandLine(const std::vector<std::string>& args, CommandLine& out,
                                            const std::vector<std::string_view>& switches = {});

// "30s", "500ms", "2m", "2h", "1d"; nothing when the text is not such a duration.
std::optional<std::chrono::milliseconds> parseDuration(const std::string& text);

// The options lines of --help for `rows`, each paragraph wrapped beside its flag.
std::string formatOptionHelp(const std::vector<OptionInfo>& rows);

// Setters for the usual kinds of value.
template <class S>
OptionSetter<S> textValue(std::string S::*field) {
  return [field](S& s, const std::string& v) -> std::optional<std::string> {
    s.*field = v;
    return std::nullopt;
  };
}

template <class S>
OptionSetter<S> durationValue(std::chrono::milliseconds S::*field) {
  return [field](S& s, const std::string& v) -> std::optional<std::string> {
    auto d = parseDuration(v);
    if (!d || d->count() == 0) return "'" + v + "' is not a duration such as 30s or 500ms";
    s.*field = *d;
    return std::nullopt;
  };
}

std::optional<int> parsePositiveCount(const std::string& text);

template <class S>
OptionSetter<S> countValue(int S::*field) {
  return [field](S& s, const std::string& v) -> std::optional<std::string> {
    auto n = parsePositiveCount(v);
    if (!n) return "'" + v + "' is not a whole number of at least 1";
    s.*field = *n;
    return std::nullopt;
  };
}

template <class S, class E>
OptionSetter<S> choiceValue(E S::*field, std::vector<std::pair<std::string, E>> choices) {
  return [field, choices](S& s, const std::string& v) -> std::optional<std::string> {
    std::string names;
    for (const auto& [name, value] : choices) {
      if (name == v) {
        s.*field = value;
        return std::nullopt;
      }
      names += (names.empty() ? "" : ", ") + name;
    }
    return "'" + v + "' is not one of " + names;
  };
}

// The value of the last --`name` flag, or `fallback`.
std::string lastFlag(const CommandLine& line, std::string_view name, std::string fallback);

template <class S>
class OptionTable {
 public:
  explicit OptionTable(std::vector<Option<S>> rows) : rows_(std::move(rows)) {}

  const Option<S>* find(std::string_view name) const {
    for (const auto& row : rows_) {
      if (row.info.name == name) return &row;
    }
    return nullptr;
  }

  // Every row, test hooks included, in table order.
  std::vector<OptionInfo> infos() const {
    std::vector<OptionInfo> out;
    for (const auto& row : rows_) out.push_back(row.info);
    return out;
  }

  // What --help lists for `command`: its own options first, then those of every
  // command, then --help itself.
  std::string help(std::string_view command) const {
    std::vector<OptionInfo> shown;
    for (bool own : {true, false}) {
      for (const auto& row : rows_) {
        if (row.info.kind != OptionKind::TestHook && (row.info.command.empty() != own) &&
            (!own || row.info.command == command)) {
          shown.push_back(row.info);
        }
      }
    }
    shown.push_back({"help", "", "this text", "", OptionKind::FlagOnly});
    return formatOptionHelp(shown);
  }

  // The first flag `command` does not take, if any.
  std::optional<std::string> unknownFlag(const CommandLine& line, std::string_view command) const {
    for (const auto& [key, value] : line.flags) {
      const Option<S>* row = find(key);
      if (!row || !(row->info.command.empty() || row->info.command == command)) return key;
    }
    return std::nullopt;
  }

  // Applies one config-file line; nothing, or "unknown setting 'colour'" or
  // "login-timeout: '5x' is not a duration ...".
  std::optional<std::string> set(S& s, const std::string& key, const std::string& value) const {
    const Option<S>* row = find(key);
    if (!row) return "unknown setting '" + key + "'";
    if (row->info.kind == OptionKind::TestHook) return "'" + key + "' is a test hook and only a flag";
    if (row->info.kind == OptionKind::FlagOnly) return "'" + key + "' is only a flag";
    if (auto problem = row->set(s, value)) return key + ": " + *problem;
    return std::nullopt;
  }

  // The config file's lines in file order, then the flags in command-line
  // order, so a flag replaces what the file said. The file is the last --config
  // flag's, else `defaultConfig`; a missing file counts as empty.
  std::optional<std::string> apply(const CommandLine& line, const std::string& defaultConfig, S& s) const {
    const std::string configPath = lastFlag(line, "config", defaultConfig);
    ConfigLines file;
    if (auto problem = readConfigFile(configPath, file)) return problem;
    for (const auto& [key, value] : file) {
      if (auto problem = set(s, key, value)) return configPath + ": " + *problem;
    }
    for (const auto& [key, value] : line.flags) {
      const Option<S>* row = find(key);
      if (!row) return "unknown option --" + key;
      if (auto problem = row->set(s, value)) return "--" + key + ": " + *problem;
    }
    return std::nullopt;
  }

 private:
  std::vector<Option<S>> rows_;
};

}  // namespace dm::cfg
