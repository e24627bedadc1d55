// `drawmaster-host results` and `top --rebuild`: the results journal read back.
#ifndef DM_HOST_RESULTS_COMMAND_H
#define DM_HOST_RESULTS_COMMAND_H

#include <cstdint>
#include <optional>
#include <string>

namespace dm::host {

// The moment `text` names, in Unix milliseconds: a UTC date "2026-12-24", a UTC
// time "2026-12-24T18:30" or "2026-12-24T18:30:05", or a time ago ("90s",
// "30m", "2h", "1d") counted back from `nowMs`. Nothing for any other text.
std::optional<std::uint64_t> parseSince(const std::string& text, std::uint64_t nowMs);

// "2026-12-24T18:30:05Z" for a Unix time in milliseconds.
std::string utcTime(std::uint64_t ms);

}  // namespace dm::host

#endif
