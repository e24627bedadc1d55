// Reading and replacing the 660 bytes of "TOPBOARD.DAT".
#ifndef DM_COMMON_TOP_TEN_FILE_H
#define DM_COMMON_TOP_TEN_FILE_H

#include <array>
#include <cstdint>
#include <optional>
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

// Removes the temporary files beside `path` (".TOPBOARD.DAT.XXXXXX") that saves
// left when they died before their rename. Only while holding the table's lock:
// then no save of any process is under way. Returns how many it removed.
int removeStaleTopTenTemps(const std::string& path);

// The steps of a save, in order, at which a test may end the process.
enum class SaveStep { AfterWrite = 1, AfterFileSync, AfterRename, BeforeDirectorySync };
inline constexpr int kSaveFaultExitStatus = 86;
// Tests only: from now on a save reaching `step` ends the process at once with
// _exit(kSaveFaultExitStatus), as a crash at that point would. Empty (the
// default): saves run to their end.
void endProcessAtSaveStepForTest(std::optional<SaveStep> step);

}  // namespace dm

#endif
