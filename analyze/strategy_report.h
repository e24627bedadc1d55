// The report of the derived strategy.
#ifndef DM_ANALYZE_STRATEGY_REPORT_H
#define DM_ANALYZE_STRATEGY_REPORT_H

#include <ostream>

#include "analyze/strategy.h"

namespace dm::analyze {

// `mistakes`: how many of the most frequent mistakes to list.
void writeStrategyText(const Strategy& strategy, size_t mistakes, std::ostream& out);
void writeStrategyJson(const Strategy& strategy, size_t mistakes, std::ostream& out);

}  // namespace dm::analyze

#endif
