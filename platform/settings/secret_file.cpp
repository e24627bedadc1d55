/*
 * Takes a file's first line as the secret; a file of zero bytes fails in getline and so counts as
 * unreadable.
 */
#include "platform/settings/secret_file.h"

#include <fstream>

namespace dm::cfg {

std::optional<std::string> readSecretFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "cannot read the password file " + path;
    return std::nullopt;
  }
  // Stripped before the empty test, so a line holding only "\r" is refused too.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    error = "the password file " + path + " has an empty first line";
    return std::nullopt;
  }
  return line;
}

}  // namespace dm::cfg
