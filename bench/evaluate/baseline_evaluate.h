// The evaluator as the rules state it, step by step: grouping pass, flush test,
// exchange sort and straight test, then the decision. Kept only here, as the
// yardstick the real evaluator is checked and timed against.
#ifndef DM_BENCH_EVALUATE_BASELINE_EVALUATE_H
#define DM_BENCH_EVALUATE_BASELINE_EVALUATE_H

#include "dealdesk/game/cards.h"

namespace dm::bench {

THandResult baselineEvaluateHand(const THand& hand);

}  // namespace dm::bench

#endif
