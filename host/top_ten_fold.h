// The top-ten table as the results journal tells it: start from ten free
// places (or a base record), enter every result in order with the table's own
// placing rule.
#ifndef DM_HOST_TOP_TEN_FOLD_H
#define DM_HOST_TOP_TEN_FOLD_H

#include <optional>
#include <string>

#include "common/top_ten_table.h"
#include "host/result_store.h"

namespace dm::host {

void applyResult(TTopTenTable& table, const ResultRecord& record);
// A base record of `table`, stamped now by this process.
ResultRecord baseRecordOf(const TTopTenTable& table);

// Nothing and `error` when the store cannot be read.
std::optional<TTopTenTable> foldResults(ResultStore& store, std::string& error);

enum class CatchUp { AlreadyCurrent, Saved, Failed };
// Under the top-ten lock: gives a journal without records the current table as
// its base, then replaces the table file with the fold of the records from the
// newest base on when they differ.
CatchUp catchUpTopTen(ResultStore& store, const std::string& tablePath, std::string& error);
// The second half of catchUpTopTen, for a caller that has folded `records`
// records of `store` into `folded` itself (and holds the top-ten lock).
CatchUp settleTopTen(ResultStore& store, const TTopTenTable& folded, std::size_t records, const std::string& tablePath,
                     std::string& error);

}  // namespace dm::host

#endif
