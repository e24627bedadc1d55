// The host's log: one line per event on standard error, never a password, a
// token or a key (callers pass only what may be read by anyone with the log).
#ifndef DM_HOST_LOG_H
#define DM_HOST_LOG_H

#include <string_view>

namespace dm::host {

// "2026-12-22T14:00:00Z drawmaster-host: <line>"
void logLine(std::string_view line);

}  // namespace dm::host

#endif
