#pragma once

#include <optional>
#include <string>

namespace dm::cfg {

// The secret on the first line of `path` (a password file), without its line
// end, "\n" or "\r\n". Nothing and `error` when the file cannot be read or its
// first line is empty.
std::optional<std::string> readSecretFile(const std::string& path, std::string& error);

}  // namespace dm::cfg
