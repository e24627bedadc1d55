// Reading a password: from the first line of a file (scripts) or from the
// controlling terminal with echo off.
#ifndef DM_TERMINAL_PASSWORD_H
#define DM_TERMINAL_PASSWORD_H

#include <optional>
#include <string>

namespace dm::term {

// The first line of `path`, without its line end. Nothing and `error` when the
// file cannot be read or its first line is empty.
std::optional<std::string> readPasswordFile(const std::string& path, std::string& error);

// Asks on /dev/tty with `prompt`, echo off. Nothing and `error` when there is no
// terminal to ask on.
std::optional<std::string> askPassword(const std::string& prompt, std::string& error);

// Overwrites the characters before the string lets them go.
void wipe(std::string& secret);

}  // namespace dm::term

#endif
