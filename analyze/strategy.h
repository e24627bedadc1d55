// The best play as a strategy chart: hold patterns ranked by which one beats
// which, as observed over every deal, checked by playing the chart itself, and
// what the common mistakes cost.
#ifndef DM_ANALYZE_STRATEGY_H
#define DM_ANALYZE_STRATEGY_H

#include <span>
#include <string>
#include <vector>

#include "analyze/deal_classes.h"
#include "analyze/exact_fraction.h"
#include "analyze/hold_pattern.h"
#include "analyze/subset_tables.h"

namespace dm::analyze {

struct ChartLine {
  PatternKey pattern = 0;
  std::string name;
  uint64_t bestIn = 0;  // deals in which this pattern is the best play
};

struct Mistake {
  PatternKey best = 0;        // the pattern of the best hold
  PatternKey played = 0;      // the next best pattern of the same deal, played instead
  uint64_t deals = 0;         // deals in which that is the choice
  ExactFraction averageCost;  // expected credits lost per such deal, for the stake of 10
};

struct Strategy {
  // Patterns that are the best play somewhere, best first: play the first one
  // the dealt hand holds, choosing the best hold within it.
  std::vector<ChartLine> chart;
  uint64_t deals = 0;
  uint64_t chartPlaysBest = 0;     // deals in which the chart's choice is worth the best hold's value
  ExactFraction chartPerCredit;    // the return of playing by the chart
  ExactFraction optimalPerCredit;  // the return of playing every deal's best hold
  std::vector<Mistake> mistakes;   // most frequent first
};

// Over `classes` (all of them for the game's strategy) on `threads` threads.
Strategy deriveStrategy(const SubsetTables& tables, std::span<const DealClass> classes, int threads);

}  // namespace dm::analyze

#endif
