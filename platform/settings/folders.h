#pragma once

#include <string>

// Per-user folders of the XDG base-directory layout. A variable counts only when
// it holds an absolute path; otherwise the layout's fallback under the home
// folder ($HOME, else the account's entry, else "/") is used.
namespace dm::cfg {

std::string xdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string xdgCacheHome();   // $XDG_CACHE_HOME or ~/.cache
std::string xdgDataHome();    // $XDG_DATA_HOME or ~/.local/share

// The folder of the running executable, or "." when it cannot be read.
std::string programFolder();

}  // namespace dm::cfg
