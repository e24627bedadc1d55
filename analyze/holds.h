// The 32 ways to play a dealt hand and what each is worth, and the one order in
// which they are ranked.
#ifndef DM_ANALYZE_HOLDS_H
#define DM_ANALYZE_HOLDS_H

#include <array>
#include <cstdint>

#include "analyze/pay_lines.h"

namespace dm::analyze {

inline constexpr int kHolds = 1 << kHandSize;
// The cards left in the deck after the deal.
inline constexpr int kUndealt = 52 - kHandSize;

// Bit i set: position i + 1 is held.
using HoldMask = uint8_t;

struct HoldValue {
  HoldMask mask = 0;
  LineCounts counts{};  // the possible draws, by the line each ends on
  int64_t draws = 0;    // C(47, cards drawn): the sum of counts
  int64_t credits = 0;  // paid over all those draws together, for the stake of 10
};

// Indexed by mask.
using HoldTable = std::array<HoldValue, kHolds>;

// The least common multiple of C(47, 0) .. C(47, 5). Every hold's number of
// draws divides it, so in units of 1 / kDrawsMultiple of a credit the values of
// holds that draw different numbers of cards compare and add up exactly.
inline constexpr int64_t kDrawsMultiple = 7669695;

// The expected credits of `hold` in units of 1 / kDrawsMultiple.
int64_t scaledCredits(const HoldValue& hold);

int heldCards(HoldMask mask);
// Fills draws and credits from counts.
HoldValue makeHold(HoldMask mask, const LineCounts& counts);

// Every hold of `hand` (five distinct cards), each counted by ranks and suits.
HoldTable valueHolds(const THand& hand);

// The ranking of holds, a strict total order: more expected credits first; on
// equal value the hold that keeps more cards, then the one more likely to end
// on the better lines (royal flush first), then the one whose held positions
// come first from the left. Only the last step looks at positions, and it only
// decides between holds whose chances of every line are the same.
bool ranksBefore(const HoldValue& a, const HoldValue& b);

// The masks of `table` from best to worst.
std::array<HoldMask, kHolds> rankHolds(const HoldTable& table);

// The best hold of `table` by ranksBefore.
const HoldValue& bestHold(const HoldTable& table);

}  // namespace dm::analyze

#endif
