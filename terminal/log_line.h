// The terminal's one way to stderr.
#ifndef DM_TERMINAL_LOG_LINE_H
#define DM_TERMINAL_LOG_LINE_H

#include <string_view>

namespace dm::term {

// Writes "drawmaster: <line>" as one printable line to stderr (net::printable):
// what a host sends cannot move the cursor or retitle the console.
void logLine(std::string_view line);

}  // namespace dm::term

#endif
