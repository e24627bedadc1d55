#pragma once

// A manual page in roff (man(7)) made from a program's option table, so the
// page and --help say the same.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings/option_table.h"

namespace dm::cfg {

struct ManPage {
  std::string_view name;                                      // "drawmaster-host"
  std::string_view section;                                   // "8"
  std::string_view version;                                   // "1.50"
  std::string_view summary;                                   // the NAME line after the dash
  std::string_view synopsis;                                  // one form a line
  std::vector<std::pair<std::string, std::string>> commands;  // {form, what it does}
  std::vector<OptionInfo> options;                            // test hooks are left out
  std::vector<std::pair<std::string, std::string>> sections;  // {TITLE, paragraphs} after OPTIONS
};

std::string renderManPage(const ManPage& page);

// Text as roff shows it literally: backslashes and hyphens escaped, and no
// line starting with a control character.
std::string roffEscape(std::string_view text);

}  // namespace dm::cfg
