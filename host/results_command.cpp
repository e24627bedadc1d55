/*
 * Turns the text of a moment into Unix milliseconds and such milliseconds back into text, both in
 * UTC whatever the machine's time zone.
 */
#include "host/results_command.h"

#include <cstdio>
#include <ctime>

#include "platform/settings/option_table.h"

namespace dm::host {

std::optional<std::uint64_t> parseSince(const std::string& text, std::uint64_t nowMs) {
  if (auto ago = cfg::parseDuration(text)) {
    auto back = static_cast<std::uint64_t>(ago->count());
    // A span longer than the time since 1970 gives 0, as the unsigned subtraction would wrap.
    return back > nowMs ? 0 : nowMs - back;
  }
  std::tm tm{};
  int used = 0;
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &used);
  // "2026-1-2" yields three fields but only 8 characters, so it is refused.
  if (fields != 3 || used != 10) return std::nullopt;
  if (text.size() > 10) {
    int more = 0;
    int n = std::sscanf(text.c_str() + 10, "T%2d:%2d%n:%2d%n", &tm.tm_hour, &tm.tm_min, &more, &tm.tm_sec, &more);
    // `more` ends at the last part read: "T18:30" gives 6, so 16 characters are expected;
    // "2026-12-24T18:30:" has 17 and is refused.
    if (n < 2 || static_cast<std::size_t>(10 + more) != text.size()) return std::nullopt;
  }
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60 || tm.tm_year < 1970) {
    return std::nullopt;
  }
  // std::tm wants 2026 as 126 and December as 11.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  std::time_t t = ::timegm(&tm);
  if (t < 0) return std::nullopt;
  return static_cast<std::uint64_t>(t) * 1000;
}

std::string utcTime(std::uint64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return out;
}

}  // namespace dm::host
