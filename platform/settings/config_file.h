#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dm::cfg {

// The `key = value` lines of a config file, in file order (a later line for the
// same key is meant to replace an earlier one when applied in order).
using ConfigLines = std::vector<std::pair<std::string, std::string>>;

// Reads a config file: blank lines and '#' comments are skipped, blanks around
// keys and values trimmed. A missing file gives no lines and no error; an
// unreadable or malformed one gives a one-line error naming the file and line.
std::optional<std::string> readConfigFile(const std::string& path, ConfigLines& out);

}  // namespace dm::cfg
