/*
 * Looks for a file by its exact path first, then scans the folder for a single name equal but for
 * ASCII letter case. The folder part is used as given.
 */
#include "platform/res/file_name.h"

#include <filesystem>
#include <system_error>

#include "platform/res/byte_reader.h"

namespace dm::res {

std::optional<std::string> findFileIgnoringCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty()) {
    return std::nullopt;
  }
  if (fs::exists(path, ec)) {
    return path;
  }
  const fs::path wanted(path);
  const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
  const std::string name = wanted.filename().string();
  std::optional<std::string> match;
  // A folder that cannot be opened sets ec, which ends the loop without a match.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!equalsIgnoringCase(it->path().filename().string(), name)) {
      continue;
    }
    if (match) {
      return std::nullopt;
    }
    // A bare name stays bare, without "./" in front.
    match = wanted.has_parent_path() ? (folder / it->path().filename()).string() : it->path().filename().string();
  }
  return match;
}

}  // namespace dm::res
