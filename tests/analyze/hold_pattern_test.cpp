// The names strategy charts give to holds.
#include <gtest/gtest.h>

#include <set>

#include "analyze/card_names.h"
#include "analyze/deal_classes.h"
#include "analyze/hold_pattern.h"

namespace dm::analyze {
namespace {

// Checks the classification of a hold, which patternOf() works out from a hand and a mask and
// patternName() turns into words. The first test fixes the wording, the second that card order
// does not matter, and the third that the number of different patterns over all deal classes stays
// within a fixed limit.
TEST(HoldPatternTest, holdsAreNamedAsChartsNameThem) {
  const struct {
    const char* hand;
    // Bit p, counted from the right, holds the card at position p, counted from the left: 0b01000
    // with 2C 7D 9H JS 4S keeps the JS.
    HoldMask mask;
    // Jack and above count as high, the ten does not: 9S TS JS KS has two. Four in a row at either
    // end, such as A 2 3 4 or A K Q J, are an inside straight, since only one rank completes them.
    const char* name;
  } cases[] = {
      {"AH KH QH JH TH", 0b11111, "Royal flush"},
      {"9C TC JC QC KC", 0b11111, "Straight flush"},
      {"QS QH QC QD 2S", 0b11111, "Four of a kind"},
      {"QS QH QC QD 2S", 0b01111, "Four of a kind, drawing the fifth card"},
      {"KS KH KC 5D 5S", 0b11111, "Full house"},
      {"TS JD QH KC AS", 0b11111, "Straight"},
      {"2C 7D 9H JS 4S", 0b11111, "All five cards, paying nothing"},
      {"8S 8H 8C 2D 5S", 0b00111, "Three of a kind"},
      {"8S 8H 8C 2D 5S", 0b01111, "Three of a kind and 1 kicker"},
      {"JS JD 4H 4C 9D", 0b01111, "Two pair"},
      {"QS QH 3C 8D 9S", 0b00011, "High pair"},
      {"QS QH 3C 8D 9S", 0b00111, "High pair and 1 kicker"},
      {"TS TH 3C 8D KS", 0b00011, "Low pair"},
      {"AS KS QS JS 9H", 0b01111, "4 to a royal"},
      {"5C 5D QH JH KH", 0b11100, "3 to a royal"},
      {"5C 5D TH JH 2H", 0b01100, "Suited JT"},
      {"AD 5D QH KD 2H", 0b01001, "Suited AK"},
      {"2H 3H 4H 5H 9C", 0b01111, "4 to an open straight flush, 0 high cards"},
      {"AH 2H 3H 4H 9C", 0b01111, "4 to an inside straight flush, 1 high card"},
      {"9S TS JS KS 2C", 0b01111, "4 to an inside straight flush, 2 high cards"},
      {"5H 6H 8H KC 2C", 0b00111, "3 to a straight flush, 1 gap, 0 high cards"},
      {"AH 2H 3H KC 9C", 0b00111, "3 to a straight flush, 0 gaps, 1 high card"},
      {"2D 7D 9D KD 4C", 0b01111, "4 to a flush, 1 high card"},
      {"2D 7D 9D KC 4C", 0b00111, "3 to a flush, 0 high cards"},
      {"5S 6D 7H 8C KS", 0b01111, "4 to an outside straight, 0 high cards"},
      {"AS 2D 3H 4C 9S", 0b01111, "4 to an inside straight, 1 high card"},
      {"AS KD QH JC 5S", 0b01111, "4 to an inside straight, 4 high cards"},
      {"JS QD 5H 6C 9D", 0b00011, "Unsuited QJ"},
      {"AS KD QH 6C 2D", 0b00111, "3 to a straight, 0 gaps, 3 high cards"},
      {"2C 7D 9H JS 4S", 0b01000, "Jack alone"},
      {"2C 7D 9H JS AS", 0b10000, "Ace alone"},
      {"2C 7D 9H JS 4S", 0b00001, "1 other card, 0 high cards"},
      {"2C 7D 9H JS 4S", 0b00000, "Discard everything"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<THand> hand = parseHand(c.hand, error);
    // Stops the test, because the next line dereferences the hand.
    ASSERT_TRUE(hand) << error;
    EXPECT_EQ(patternName(patternOf(*hand, c.mask)), c.name) << c.hand << " holding " << int{c.mask};
  }
}

TEST(HoldPatternTest, theOrderOfTheCardsDoesNotChangeThePattern) {
  const THand hand{1, 13, 12, 11, 35};  // AS KS QS JS 9C
  const THand shuffled{35, 11, 1, 12, 13};
  // Position p of `hand` is position where[p] of `shuffled`.
  const int where[] = {2, 4, 3, 1, 0};
  for (int mask = 0; mask < kHolds; ++mask) {
    int moved = 0;
    for (int position = 0; position < kHandSize; ++position) {
      // Carries each held card to its place in the other order. Mask 0b00011 holds AS and KS,
      // which sit at 2 and 4 in `shuffled`, so `moved` becomes 0b10100.
      moved |= (mask >> position & 1) << where[position];
    }
    EXPECT_EQ(patternOf(hand, static_cast<HoldMask>(mask)), patternOf(shuffled, static_cast<HoldMask>(moved))) << mask;
  }
}

TEST(HoldPatternTest, allDealsTogetherFitTheStrategysTables) {
  // The set keeps each pattern once, however many deals and masks lead to it.
  std::set<PatternKey> met;
  for (const DealClass& dealClass : dealClasses()) {
    for (int mask = 0; mask < kHolds; ++mask) {
      met.insert(patternOf(dealClass.deal, static_cast<HoldMask>(mask)));
    }
  }
  EXPECT_LE(met.size(), static_cast<size_t>(kMostPatternsMet));
  // The lower bound catches patterns that collapse into a few, which the upper bound alone would
  // let pass.
  EXPECT_GT(met.size(), 50u);
}

}  // namespace
}  // namespace dm::analyze
