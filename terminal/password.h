// Asking for a password on the controlling terminal with echo off (a password
// file is read by platform/settings/secret_file.h).
#ifndef DM_TERMINAL_PASSWORD_H
#define DM_TERMINAL_PASSWORD_H

#include <optional>
#include <string>

namespace dm::term {

// Asks on /dev/tty with `prompt`, echo off. Nothing and `error` when there is no
// terminal to ask on.
std::optional<std::string> askPassword(const std::string& prompt, std::string& error);

// Whether this process has a controlling terminal to ask on.
bool haveTerminal();

// Overwrites the characters before the string lets them go.
void wipe(std::string& secret);

}  // namespace dm::term

#endif
