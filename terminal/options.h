// The terminal's commands and options: one table, from which --help, the flag
// check, the config file and the manual page are made. A new option is one row
// in options.cpp and a field in Settings.
#ifndef DM_TERMINAL_OPTIONS_H
#define DM_TERMINAL_OPTIONS_H

#include <string>

#include "platform/settings/man_page.h"
#include "platform/settings/option_table.h"
#include "terminal/settings.h"

namespace dm::term {

// Every option applies to both commands; its help says which one uses it.
const cfg::OptionTable<Settings>& terminalOptions();

// drawmaster(1), from the same table.
cfg::ManPage terminalManPage();

// The program's --help.
std::string usageText();

}  // namespace dm::term

#endif
