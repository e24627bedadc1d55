/*
 * Values each hold by brute force: the 47 undealt cards are listed once, then for each hold mask
 * drawInto recursively fills the positions not held and counts the line of each finished hand.
 */
#include "analyze/every_draw.h"

#include <vector>

#include "analyze/draw_counts.h"

namespace dm::analyze {

namespace {

// Fills the free positions of `final` (from `slot` on) with every combination
// of undealt cards from index `next` on.
void drawInto(const std::vector<TCardValue>& undealt, const std::vector<int>& slots, size_t slot, size_t next,
              THand& final, LineCounts& counts) {
  if (slot == slots.size()) {
    ++counts[lineOfHand(final)];
    return;
  }
  // Indexes only rise, so each set of cards is drawn once, not once per order. The bound stops as
  // soon as too few cards remain for the open slots.
  for (size_t i = next; i + (slots.size() - slot) <= undealt.size(); ++i) {
    final[slots[slot]] = undealt[i];
    drawInto(undealt, slots, slot + 1, i + 1, final, counts);
  }
}

}  // namespace

HoldTable valueHoldsByEveryDraw(const THand& hand) {
  CardSet dealt = 0;
  for (TCardValue card : hand) {
    dealt |= cardBit(card);
  }
  std::vector<TCardValue> undealt;
  for (int value = 1; value <= 52; ++value) {
    if ((dealt & cardBit(static_cast<TCardValue>(value))) == 0) {
      undealt.push_back(static_cast<TCardValue>(value));
    }
  }
  HoldTable table;
  for (int mask = 0; mask < kHolds; ++mask) {
    std::vector<int> slots;
    for (int position = 0; position < kHandSize; ++position) {
      if ((mask >> position & 1) == 0) {
        slots.push_back(position);
      }
    }
    // Held cards keep their positions from this copy. With all five held `slots` is empty, and
    // drawInto counts the hand itself once.
    THand final = hand;
    LineCounts counts{};
    drawInto(undealt, slots, 0, 0, final, counts);
    table[mask] = makeHold(static_cast<HoldMask>(mask), counts);
  }
  return table;
}

}  // namespace dm::analyze
