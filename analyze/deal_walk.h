// Runs a whole-game pass: every class of deals valued once, spread over threads.
#ifndef DM_ANALYZE_DEAL_WALK_H
#define DM_ANALYZE_DEAL_WALK_H

#include <span>
#include <vector>

#include "analyze/deal_classes.h"
#include "analyze/parallel.h"
#include "analyze/subset_tables.h"

namespace dm::analyze {

// Hands every class of `classes` with its holds to visit(tally, dealClass,
// holds), each thread adding to its own Tally; returns the tallies, one per
// thread, for the caller to add up. Integer tallies make the total the same
// whatever the number of threads.
template <class Tally, class Visit>
std::vector<Tally> tallyDeals(const SubsetTables& tables, std::span<const DealClass> classes, int threads,
                              Visit visit) {
  // Each tally on its own cache lines, so threads do not slow each other down.
  struct alignas(64) Slot {
    Tally tally{};
  };
  std::vector<Slot> slots(static_cast<size_t>(threads));
  forEachItem(classes.size(), threads, [&](size_t item, int worker) {
    visit(slots[static_cast<size_t>(worker)].tally, classes[item], tables.valueHolds(classes[item].deal));
  });
  std::vector<Tally> tallies;
  for (Slot& slot : slots) {
    tallies.push_back(std::move(slot.tally));
  }
  return tallies;
}

}  // namespace dm::analyze

#endif
