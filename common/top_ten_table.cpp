/*
 * Keeps the ranked results in memory in the file's own byte layout, so loading and saving are
 * plain copies. Recording offers the result to the host first; if it is not taken, one lock spans
 * clear, load, insert and save, so that another process's update cannot fall between the load and
 * the save.
 */
#include "common/top_ten_table.h"

#include <cstring>

#include "common/result_sink.h"
#include "common/top_ten_file.h"
#include "common/top_ten_lock.h"

namespace dm {

std::string topTenPath(std::string_view fileName) {
  return fileName.empty() ? std::string(kTopTenFileName) : std::string(fileName);
}

void TTopTenTable::ClearTopTen() {
  for (TTopTenEntry& entry : entries) {
    entry.handleLength = 0;
    entry.setScore(0);
  }
}

TopTenLoad TTopTenTable::LoadTopTen(std::string_view fileName) {
  std::array<uint8_t, kTopTenFileSize> buffer;
  const TopTenLoad outcome = readTopTenFile(topTenPath(fileName), buffer);
  if (outcome == TopTenLoad::Loaded) std::memcpy(entries.data(), buffer.data(), buffer.size());
  return outcome;
}

bool TTopTenTable::SaveTopTen(std::string_view fileName) const {
  std::array<uint8_t, kTopTenFileSize> buffer;
  std::memcpy(buffer.data(), entries.data(), buffer.size());
  return replaceTopTenFile(topTenPath(fileName), buffer);
}

int TTopTenTable::TopTenPlace(int32_t score) const {
  for (std::size_t n = 0; n < kTopTenPlaces; ++n) {
    // The strict comparison ranks a tie below the earlier result. In a cleared table a score of 0
    // or less finds no place.
    if (entries[n].Score() < score) return static_cast<int>(n + 1);
  }
  return 0;
}

void TTopTenTable::InsertTopTen(std::string_view handle, int32_t score) {
  const int place = TopTenPlace(score);
  if (place == 0) return;
  const std::size_t k = static_cast<std::size_t>(place - 1);
  // Runs from the bottom up so that no entry is overwritten before it has moved. For place 3, k is
  // 2: indexes 8 down to 2 move to 9 down to 3, and the old tenth result drops out.
  for (std::size_t n = kTopTenPlaces - 1; n > k; --n) entries[n] = entries[n - 1];
  entries[k].setHandle(handle);
  entries[k].setScore(score);
}

TopTenRecord TTopTenTable::RecordTopTenResult(std::string_view handle, int32_t score, std::string_view fileName) {
  const std::string path = topTenPath(fileName);
  // The weak function's address is null when no loader defines it, so it must be tested before the
  // call.
  if (dmHostRecordResult &&
      dmHostRecordResult(path.c_str(), handle.data(), static_cast<uint32_t>(handle.size()), score) == 1) {
    return TopTenRecord::Queued;
  }
  const TopTenFileLock lock(path);
  // A load that finds the file missing or short leaves the table as it is; clearing first makes
  // that count as an empty table.
  ClearTopTen();
  // Saving over a file we could not read would throw away every stored result.
  if (LoadTopTen(path) == TopTenLoad::Unreadable) return TopTenRecord::KeptUnreadableFile;
  InsertTopTen(handle, score);
  if (SaveTopTen(path)) return TopTenRecord::Saved;
  removeStaleTopTenTemps(path);
  return TopTenRecord::SaveFailed;
}

int removeStaleTopTenTempsAtStart(std::string_view fileName) {
  const std::string path = topTenPath(fileName);
  // Held through the removal, since otherwise the temporary file of a save in progress could
  // vanish before its rename.
  const TopTenFileLock lock(path);
  return removeStaleTopTenTemps(path);
}

}  // namespace dm
