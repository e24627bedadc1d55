// For every set of up to four cards, the lines of all five-card hands of the
// full deck that contain it. A hold's draws are then the hands that contain the
// held cards minus those that also contain a discarded card: inclusion and
// exclusion over the 32 subsets of the dealt hand, about a thousand additions
// per deal instead of up to 1.5 million evaluated draws.
#ifndef DM_ANALYZE_SUBSET_TABLES_H
#define DM_ANALYZE_SUBSET_TABLES_H

#include <array>
#include <cstdint>
#include <vector>

#include "analyze/holds.h"

namespace dm::analyze {

class SubsetTables {
 public:
  // Counts all 294,204 sets (sizes 0 to 4) on `threads` threads.
  explicit SubsetTables(int threads);

  // Every hold of `hand` (five distinct cards); the same table valueHolds gives.
  HoldTable valueHolds(const THand& hand) const;

 private:
  // Counts of one set; a set of four cards is in at most 48 hands, of none in 2,598,960.
  using Counts = std::array<uint32_t, kLines>;

  // Cards as deck indices 0..51 in ascending order.
  const Counts& containing(const int* cards, int size) const;

  std::array<std::vector<Counts>, kHandSize> bySize_;
};

}  // namespace dm::analyze

#endif
