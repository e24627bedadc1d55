// The host's commands and options: one table each, from which --help, the flag
// check, the config file and the manual page are made. A new option is one row
// in options.cpp and a field in Settings.
#ifndef DM_HOST_OPTIONS_H
#define DM_HOST_OPTIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "host/settings.h"
#include "platform/settings/man_page.h"
#include "platform/settings/option_table.h"

namespace dm::host {

struct CommandInfo {
  std::string_view name;     // "serve"
  std::string_view usage;    // the lines after "usage: ", one per form
  std::string_view summary;  // what it does, for its own --help
  std::string_view notes;    // more lines after its options, or empty
  // The lines of the program's command list: {form, what it does}.
  std::vector<std::pair<std::string_view, std::string_view>> overview;
};

const std::vector<CommandInfo>& hostCommands();
const CommandInfo* findCommand(std::string_view name);
const cfg::OptionTable<Settings>& hostOptions();

// drawmaster-host(8), from the same tables.
cfg::ManPage hostManPage();

// The program's --help, and one command's.
std::string usageText();
std::string commandHelp(const CommandInfo& command);

}  // namespace dm::host

#endif
