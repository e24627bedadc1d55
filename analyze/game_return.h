// The exact return of the game when every deal is played the best way.
#ifndef DM_ANALYZE_GAME_RETURN_H
#define DM_ANALYZE_GAME_RETURN_H

#include <array>
#include <span>

#include "analyze/deal_classes.h"
#include "analyze/exact_fraction.h"
#include "analyze/subset_tables.h"

namespace dm::analyze {

struct GameReturn {
  // Credits returned per credit staked when each deal takes the hold ranked
  // first (the most expected credits for the stake of 10).
  ExactFraction perCredit;
  // The same when every deal throws all five cards away.
  ExactFraction holdingNothingPerCredit;
  // The chance that a hand played that way ends on each line.
  std::array<ExactFraction, kLines> lineChance;
  size_t dealClasses = 0;
  uint64_t deals = 0;
};

// Over `classes` (all of them for the game's return) on `threads` threads.
GameReturn computeReturn(const SubsetTables& tables, std::span<const DealClass> classes, int threads);

}  // namespace dm::analyze

#endif
