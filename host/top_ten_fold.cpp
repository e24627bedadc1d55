/*
 * Replays stored records into a top-ten table and brings the table file in line with it.
 * catchUpTopTen() takes the file lock, folds the records and hands over to settleTopTen(), which
 * seeds an empty store from the file, leaves the file alone or rewrites it. The lock spans both
 * halves, so that no other holder changes the file between the fold and the save.
 */
#include "host/top_ten_fold.h"

#include <unistd.h>
#include <chrono>
#include <cstring>

#include "common/top_ten_lock.h"

namespace dm::host {

void applyResult(TTopTenTable& table, const ResultRecord& record) {
  if (record.kind == ResultKind::Base) {
    // A base replaces the whole table, so whatever was entered before it no longer counts. The
    // size check keeps the copy within bounds; a base of another size changes nothing.
    if (record.table.size() == kTopTenFileSize) std::memcpy(table.entries.data(), record.table.data(), kTopTenFileSize);
    return;
  }
  table.InsertTopTen(record.handle, record.score);
}

ResultRecord baseRecordOf(const TTopTenTable& table) {
  ResultRecord base;
  base.kind = ResultKind::Base;
  base.timeMs = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  base.writer = static_cast<std::uint32_t>(::getpid());
  base.table.resize(kTopTenFileSize);
  std::memcpy(base.table.data(), table.entries.data(), kTopTenFileSize);
  return base;
}

std::optional<TTopTenTable> foldResults(ResultStore& store, std::string& error) {
  TTopTenTable table;
  if (!store.read([&](const ResultRecord& r) { applyResult(table, r); }, error)) return std::nullopt;
  return table;
}

CatchUp catchUpTopTen(ResultStore& store, const std::string& tablePath, std::string& error) {
  const TopTenFileLock lock(tablePath);
  // Counted apart from the table, since a table with ten free places does not tell whether the
  // store held records.
  std::size_t records = 0;
  TTopTenTable folded;
  if (!store.readLatest(
          [&](const ResultRecord& r) {
            applyResult(folded, r);
            ++records;
          },
          error)) {
    return CatchUp::Failed;
  }
  return settleTopTen(store, folded, records, tablePath, error);
}

CatchUp settleTopTen(ResultStore& store, const TTopTenTable& folded, std::size_t records, const std::string& tablePath,
                     std::string& error) {
  const bool storeIsEmpty = records == 0;
  TTopTenTable onDisk;
  TopTenLoad load = onDisk.LoadTopTen(tablePath);
  // Saving over a file we could not read might throw away results the journal never saw.
  if (load == TopTenLoad::Unreadable) {
    error = "cannot read " + tablePath + ", so it is left as it is";
    return CatchUp::Failed;
  }
  // The table on disk becomes the store's first record, so later folds start from its entries
  // instead of losing them.
  if (storeIsEmpty && load == TopTenLoad::Loaded) {
    return store.append({baseRecordOf(onDisk)}, error) ? CatchUp::AlreadyCurrent : CatchUp::Failed;
  }
  if (load == TopTenLoad::Loaded && std::memcmp(folded.entries.data(), onDisk.entries.data(), kTopTenFileSize) == 0) {
    return CatchUp::AlreadyCurrent;
  }
  // With no file and no records there is nothing to write. A missing file with records goes on to
  // the save below.
  if (load == TopTenLoad::Missing && storeIsEmpty) return CatchUp::AlreadyCurrent;
  if (!folded.SaveTopTen(tablePath)) {
    error = "cannot save " + tablePath;
    return CatchUp::Failed;
  }
  return CatchUp::Saved;
}

}  // namespace dm::host
