// Building and checking top-ten tables and files in tests.
#ifndef DM_TESTS_COMMON_TOP_TEN_FIXTURE_H
#define DM_TESTS_COMMON_TOP_TEN_FIXTURE_H

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/top_ten_table.h"
#include "tests/common/temp_dir.h"

namespace dm::test {

using Result = std::pair<std::string, int32_t>;

// Places 1.. hold `results` in order; the rest are all-zero free places.
inline TTopTenTable tableOf(const std::vector<Result>& results) {
  TTopTenTable table{};
  for (std::size_t n = 0; n < results.size(); ++n) {
    table.entries[n].setHandle(results[n].first);
    table.entries[n].setScore(results[n].second);
  }
  return table;
}

inline std::vector<Result> resultsOf(const TTopTenTable& table) {
  std::vector<Result> results;
  for (const TTopTenEntry& entry : table.entries) {
    results.emplace_back(std::string(entry.Handle()), entry.Score());
  }
  return results;
}

// `head` then free places up to ten.
inline std::vector<Result> padded(std::vector<Result> head) {
  head.resize(kTopTenPlaces, Result{"", 0});
  return head;
}

inline std::vector<uint8_t> bytesOf(const TTopTenTable& table) {
  std::vector<uint8_t> bytes(sizeof table);
  std::memcpy(bytes.data(), &table, sizeof table);
  return bytes;
}

inline TTopTenTable tableFromFile(const std::string& path) {
  TTopTenTable table{};
  const std::vector<uint8_t> bytes = readBytes(path);
  std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
  return table;
}

}  // namespace dm::test

#endif
