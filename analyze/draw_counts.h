// Exact counts of five-card hands by the line they end on, taken by ranks and
// suits instead of hand by hand: the drawn cards are enumerated as multisets of
// ranks (at most 6,188 of them), each weighted by how many ways the remaining
// suits allow it, and only the flushes among them are counted by suit.
#ifndef DM_ANALYZE_DRAW_COUNTS_H
#define DM_ANALYZE_DRAW_COUNTS_H

#include <cstdint>
#include <span>

#include "analyze/pay_lines.h"

namespace dm::analyze {

// A set of cards of 1..52: bit (value - 1).
using CardSet = uint64_t;

constexpr CardSet cardBit(TCardValue card) { return CardSet{1} << (card - 1); }

// The hands of five distinct cards that contain every card of `held` (at most
// five distinct cards) and none of `dead` (which must not meet `held`), by line.
LineCounts countHands(std::span<const TCardValue> held, CardSet dead);

// C(n, k) for the small numbers of a deck; 0 when k > n.
constexpr int64_t choose(int n, int k) {
  if (k < 0 || k > n) {
    return 0;
  }
  int64_t result = 1;
  for (int i = 1; i <= k; ++i) {
    result = result * (n - k + i) / i;
  }
  return result;
}

}  // namespace dm::analyze

#endif
