// The top-ten loader on any file, then placing a result in what it loaded: the
// result lands at the place TopTenPlace names, the places above keep their
// entries, those below move down one whole, and a result that does not place
// changes nothing.
#include <cstring>

#include "common/top_ten_table.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Input: score (4 bytes), handle length (1), handle, then the file.
  if (size < 5) return 0;
  std::int32_t score;
  std::memcpy(&score, data, 4);
  const std::size_t handleLength = std::min<std::size_t>(data[4], size - 5);
  const std::string handle(reinterpret_cast<const char*>(data + 5), handleLength);
  const std::size_t fileAt = 5 + handleLength;
  const dm::fuzz::InputFile file({data + fileAt, size - fileAt});

  dm::TTopTenTable table;
  const dm::TopTenLoad load = table.LoadTopTen(file.path());
  const std::size_t fileSize = size - fileAt;
  DM_FUZZ_RULE((load == dm::TopTenLoad::Loaded) == (fileSize >= dm::kTopTenFileSize));
  if (load == dm::TopTenLoad::Loaded)
    DM_FUZZ_RULE(std::memcmp(table.entries.data(), data + fileAt, dm::kTopTenFileSize) == 0);
  if (load != dm::TopTenLoad::Loaded) DM_FUZZ_RULE(load == dm::TopTenLoad::Short);

  for (const auto& entry : table.entries) DM_FUZZ_RULE(entry.Handle().size() <= dm::kTopTenHandleCapacity);
  const dm::TTopTenTable before = table;
  const int place = table.TopTenPlace(score);
  DM_FUZZ_RULE(place >= 0 && place <= 10);
  table.InsertTopTen(handle, score);
  if (place == 0) {
    DM_FUZZ_RULE(std::memcmp(&before, &table, sizeof table) == 0);
    return 0;
  }
  const std::size_t k = static_cast<std::size_t>(place - 1);
  DM_FUZZ_RULE(table.entries[k].Score() == score);
  DM_FUZZ_RULE(table.entries[k].Handle() == std::string_view(handle).substr(0, dm::kTopTenHandleCapacity));
  for (std::size_t n = 0; n < k; ++n) {
    DM_FUZZ_RULE(std::memcmp(&table.entries[n], &before.entries[n], sizeof(dm::TTopTenEntry)) == 0);
    DM_FUZZ_RULE(before.entries[n].Score() >= score);
  }
  for (std::size_t n = k + 1; n < dm::kTopTenPlaces; ++n) {
    DM_FUZZ_RULE(std::memcmp(&table.entries[n], &before.entries[n - 1], sizeof(dm::TTopTenEntry)) == 0);
  }
  return 0;
}
