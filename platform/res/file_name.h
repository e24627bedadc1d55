#pragma once

#include <optional>
#include <string>

namespace dm::res {

// The path of an existing file named `path`, where the last component may
// differ in letter case ("DEALDESK.DLL" finds "dealdesk.dll"), as module files
// are named on the system the modules come from. An exact match wins; several
// case-insensitive matches and none at all give nothing.
std::optional<std::string> findFileIgnoringCase(const std::string& path);

}  // namespace dm::res
