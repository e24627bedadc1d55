// The host's log: one logfmt line per event on standard error, so operators
// can grep it and ship it (journald keeps it as the message under systemd):
//   time=2026-12-22T14:00:00Z app=drawmaster-host msg="listening on 127.0.0.1:7341" address=127.0.0.1:7341
// Never a password, a token or a key: callers pass only what may be read by
// anyone with the log.
#ifndef DM_HOST_LOG_H
#define DM_HOST_LOG_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace dm::host {

using LogField = std::pair<std::string_view, std::string_view>;

// `line` is the message; `fields` follow it as key=value pairs, keys as given.
void logLine(std::string_view line, std::initializer_list<LogField> fields = {});

// A value as logfmt writes it: bare when it is a plain word, else quoted with
// '"' and '\' escaped; every byte outside printable ASCII is written as \xNN
// (net::printable, and quoted), so a peer's text can neither forge a line nor
// pass for other text.
std::string logfmtValue(std::string_view value);
// Names this process as worker `number` of a pool: its lines carry worker=N.
void setLogWorker(unsigned number);

}  // namespace dm::host

#endif
