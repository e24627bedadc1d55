// The counting by ranks and suits, and the inclusion-exclusion over its
// tables, against plain enumeration.
#include <gtest/gtest.h>

#include "analyze/deal_classes.h"
#include "analyze/draw_counts.h"
#include "analyze/every_draw.h"
#include "analyze/report_parts.h"
#include "analyze/subset_tables.h"

namespace dm::analyze {
namespace {

TEST(DrawCountsTest, allHandsOfTheDeckByLineMatchTheEvaluatorHandByHand) {
  LineCounts evaluated{};
  THand hand{};
  for (hand[0] = 1; hand[0] <= 48; ++hand[0])
    for (hand[1] = hand[0] + 1; hand[1] <= 49; ++hand[1])
      for (hand[2] = hand[1] + 1; hand[2] <= 50; ++hand[2])
        for (hand[3] = hand[2] + 1; hand[3] <= 51; ++hand[3])
          for (hand[4] = hand[3] + 1; hand[4] <= 52; ++hand[4]) ++evaluated[lineOfHand(hand)];
  EXPECT_EQ(countHands({}, 0), evaluated);
}

TEST(DrawCountsTest, deadCardsAreNeverDrawn) {
  // Held 2S 3S 4S with 5S and 6S dead: no straight flush is left, while the
  // flushes of the other eight spades still are.
  const TCardValue held[] = {2, 3, 4};
  const LineCounts counts = countHands(held, cardBit(5) | cardBit(6) | cardBit(40) | cardBit(14));
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[4], choose(8, 2));
  int64_t all = 0;
  for (int64_t count : counts) {
    all += count;
  }
  EXPECT_EQ(all, choose(52 - 3 - 4, 2));
}

// One deal of every kind of suit pattern among the first classes, and a spread
// of the rest: the table path must give exactly the same holds as counting
// each hold, and for a few the same as every draw.
TEST(DrawCountsTest, subsetTablesGiveTheSameHoldsAsCountingEachHold) {
  const SubsetTables tables(2);
  const std::vector<DealClass> classes = dealClasses();
  for (size_t i = 0; i < classes.size(); i += 4099) {
    const THand& deal = classes[i].deal;
    const HoldTable fromTables = tables.valueHolds(deal);
    const HoldTable counted = valueHolds(deal);
    for (int mask = 0; mask < kHolds; ++mask) {
      ASSERT_EQ(fromTables[mask].counts, counted[mask].counts)
          << holdText(deal, 0x1F) << " holding " << holdText(deal, static_cast<HoldMask>(mask));
    }
  }
  // Unsorted cards in deal order, as a player writes them.
  for (const THand& deal : {THand{13, 1, 12, 11, 10}, THand{52, 3, 29, 16, 40}, THand{27, 14, 40, 1, 2}}) {
    const HoldTable fromTables = tables.valueHolds(deal);
    const HoldTable plain = valueHoldsByEveryDraw(deal);
    for (int mask = 0; mask < kHolds; ++mask) {
      ASSERT_EQ(fromTables[mask].counts, plain[mask].counts)
          << holdText(deal, 0x1F) << " holding " << holdText(deal, static_cast<HoldMask>(mask));
    }
  }
}

}  // namespace
}  // namespace dm::analyze
