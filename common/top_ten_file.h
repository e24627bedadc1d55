// Reading and replacing the 660 bytes of "TOPBOARD.DAT".
#ifndef DM_COMMON_TOP_TEN_FILE_H
#define DM_COMMON_TOP_TEN_FILE_H

#include <array>
#include <cstdint>
#include <string>

#include "common/top_ten_table.h"

namespace dm {

using TopTenBytes = std::array<uint8_t, kTopTenFileSize>;

// Reads the first 660 bytes of `path` read-only into `buffer`; `buffer` is only
// meaningful when the result is Loaded. Anything but a regular file is Unreadable.
TopTenLoad readTopTenFile(const std::string& path, TopTenBytes& buffer);

// Writes `bytes` to a fresh temporary file beside `path`, syncs it, renames it
// over `path` and syncs the directory. On any failure the temporary file is
// removed and `path` is untouched. A `path` without any write permission bit, or
// one that is not a regular file, is not replaced.
bool replaceTopTenFile(const std::string& path, const TopTenBytes& bytes);

}  // namespace dm

#endif
