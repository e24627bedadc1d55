#include "analyze/holds.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "analyze/draw_counts.h"

namespace dm::analyze {

static_assert([] {
  for (int drawn = 0; drawn <= kHandSize; ++drawn) {
    if (kDrawsMultiple % choose(kUndealt, drawn) != 0) {
      return false;
    }
  }
  return true;
}());

int64_t scaledCredits(const HoldValue& hold) { return hold.credits * (kDrawsMultiple / hold.draws); }

int heldCards(HoldMask mask) { return __builtin_popcount(mask); }

HoldValue makeHold(HoldMask mask, const LineCounts& counts) {
  HoldValue hold{mask, counts, 0, totalCredits(counts)};
  hold.draws = std::accumulate(counts.begin(), counts.end(), int64_t{0});
  return hold;
}

HoldTable valueHolds(const THand& hand) {
  HoldTable table;
  for (int mask = 0; mask < kHolds; ++mask) {
    std::vector<TCardValue> held;
    CardSet dead = 0;
    for (int position = 0; position < kHandSize; ++position) {
      if (mask >> position & 1) {
        held.push_back(hand[position]);
      } else {
        dead |= cardBit(hand[position]);
      }
    }
    table[mask] = makeHold(static_cast<HoldMask>(mask), countHands(held, dead));
  }
  return table;
}

// The products of ranksBefore: at most the top amount times the most draws, squared.
static_assert(int64_t{kPayTable[0].amount} * 1533939 * 1533939 < INT64_MAX);

bool ranksBefore(const HoldValue& a, const HoldValue& b) {
  // credits / draws compared without division.
  const int64_t left = a.credits * b.draws;
  const int64_t right = b.credits * a.draws;
  if (left != right) {
    return left > right;
  }
  if (heldCards(a.mask) != heldCards(b.mask)) {
    return heldCards(a.mask) > heldCards(b.mask);
  }
  // Same number held, so the same number of draws: the counts compare as chances.
  if (a.counts != b.counts) {
    return a.counts > b.counts;
  }
  // The lowest position where the two differ decides: the hold that has it comes first.
  const HoldMask differ = a.mask ^ b.mask;
  return (a.mask & differ & -differ) != 0;
}

std::array<HoldMask, kHolds> rankHolds(const HoldTable& table) {
  std::array<HoldMask, kHolds> order;
  std::iota(order.begin(), order.end(), HoldMask{0});
  std::sort(order.begin(), order.end(), [&](HoldMask a, HoldMask b) { return ranksBefore(table[a], table[b]); });
  return order;
}

const HoldValue& bestHold(const HoldTable& table) { return *std::min_element(table.begin(), table.end(), ranksBefore); }

}  // namespace dm::analyze
