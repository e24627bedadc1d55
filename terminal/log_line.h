// The terminal's one way to stderr.
#ifndef DM_TERMINAL_LOG_LINE_H
#define DM_TERMINAL_LOG_LINE_H

#include <string>
#include <string_view>

namespace dm::term {

// `text` with every byte outside printable ASCII written as \xNN: what a host
// sends cannot move the cursor or retitle the console it is shown in.
std::string printable(std::string_view text);

// Writes "drawmaster: <line>" as one printable line to stderr.
void logLine(std::string_view line);

}  // namespace dm::term

#endif
