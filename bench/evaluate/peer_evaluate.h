// A second fast evaluator, built another way than the game's: the ranks as a
// bit mask (five bits set: no group; then straights by mask, flushes by suit),
// grouped hands through a perfect hash of the product of one prime per rank.
// It exists so the benchmark has an independent fast yardstick that must agree
// with EvaluateHand on every hand.
#ifndef DM_BENCH_EVALUATE_PEER_EVALUATE_H
#define DM_BENCH_EVALUATE_PEER_EVALUATE_H

#include "dealdesk/game/cards.h"

namespace dm::bench {

// Builds its hash on first use; the agreement check does that before timing.
THandResult peerEvaluateHand(const THand& hand);

}  // namespace dm::bench

#endif
