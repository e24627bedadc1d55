// The top-ten table: ten results, place 1 first, and the file "TOPBOARD.DAT" that
// holds exactly its 660 bytes (no header). pitboss.dll updates it when a caller's
// instance ends; topboard.dll reads it for the Top Ten dialog.
//
// Durability of the update: a save writes a uniquely named temporary file beside
// the data file, syncs it, renames it over the data file and syncs the directory,
// so a crash leaves the old table or the new one, never a part of either. A record
// holds an exclusive advisory lock (flock on "<file>.lock") from its load to its
// save, so host processes sharing the data folder lose no result.
#ifndef DM_COMMON_TOP_TEN_TABLE_H
#define DM_COMMON_TOP_TEN_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/top_ten_entry.h"

namespace dm {

inline constexpr std::size_t kTopTenPlaces = 10;
inline constexpr std::size_t kTopTenFileSize = kTopTenPlaces * sizeof(TTopTenEntry);
inline constexpr char kTopTenFileName[] = "TOPBOARD.DAT";

// How a load went. Only Loaded replaces the table.
enum class TopTenLoad {
  Loaded,      // 660 bytes read (a longer file's first 660)
  Missing,     // no such file
  Short,       // fewer than 660 bytes
  Unreadable,  // the file is there but cannot be opened or read
};

// How a record went.
enum class TopTenRecord {
  Saved,
  SaveFailed,          // the file keeps what it held
  KeptUnreadableFile,  // the file could not be read, so it was left alone unsaved
  Queued,              // the host's results journal took it (see result_sink.h)
};

struct TTopTenTable {
  std::array<TTopTenEntry, kTopTenPlaces> entries{};

  // Handle lengths and scores to 0; no other byte changes.
  void ClearTopTen();
  // Replaces the table only when the whole table could be read; opens read-only.
  // An empty name means "TOPBOARD.DAT" in the current directory.
  TopTenLoad LoadTopTen(std::string_view fileName = {});
  // Replaces the file atomically and durably; false when it could not. A file
  // without any write permission counts as read-only and is not replaced.
  bool SaveTopTen(std::string_view fileName = {}) const;
  // The place 1..10 a new result of `score` would take, 0 when none; ties go below.
  int TopTenPlace(int32_t score) const;
  // Enters the result at its place, moving the lower entries down whole; the first
  // 15 characters of `handle` are kept.
  void InsertTopTen(std::string_view handle, int32_t score);
  // The end-of-instance update: under the file's lock, clear, load, insert when
  // the score places, save (also when nothing was entered). Inside a host that
  // keeps a results journal the result goes there instead, and the host runs
  // the same update for it off its event loop.
  TopTenRecord RecordTopTenResult(std::string_view handle, int32_t score, std::string_view fileName = {});
};

static_assert(sizeof(TTopTenTable) == 660);

// At start: under the file's lock, removes the temporary files that saves which
// died before their rename left beside it (a failed save removes them too).
// Returns how many it removed.
int removeStaleTopTenTempsAtStart(std::string_view fileName = {});

// The path an operation uses for `fileName`.
std::string topTenPath(std::string_view fileName);

}  // namespace dm

#endif
