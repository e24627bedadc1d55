// Every hold of a table of hands, counted by ranks and suits, against the
// enumeration of every draw; and the best hold where it is not the obvious one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analyze/card_names.h"
#include "analyze/draw_counts.h"
#include "analyze/every_draw.h"
#include "analyze/report_parts.h"

namespace dm::analyze {
namespace {

THand handOf(const std::string& text) {
  std::string error;
  const std::optional<THand> hand = parseHand(text, error);
  EXPECT_TRUE(hand) << error;
  return hand.value_or(THand{1, 2, 3, 4, 5});
}

struct BestHoldCase {
  const char* why;
  const char* hand;
  const char* best;  // as holdText writes it
};

// With this pay table a made flush (200) is worth more than four to the royal
// (4240/47), and three to a royal beats a low pair; both best holds were first
// found by the enumeration of every draw and are checked against it here.
const BestHoldCase kBestHolds[] = {
    {"four to a royal against a made flush", "AH KH QH JH 3H", "AH KH QH JH 3H"},
    {"four to a royal in a hand that pays nothing", "AS KS QS JS 9H", "AS KS QS JS --"},
    {"three to a royal against a low pair", "5C 5D QH JH KH", "-- -- QH JH KH"},
    {"three to a royal with the ten against a low pair", "5C 5D TH JH QH", "-- -- TH JH QH"},
    {"the ace-high straight is kept whole", "AS KD QH JC TS", "AS KD QH JC TS"},
    {"the ace-low straight is kept whole", "AS 2D 3H 4C 5S", "AS 2D 3H 4C 5S"},
    {"the royal flush is kept whole", "AH KH QH JH TH", "AH KH QH JH TH"},
    {"four to a straight flush against a low pair", "5S 6S 7S 8S 8D", "5S 6S 7S 8S --"},
    {"a full house is kept whole", "KS KH 7C 7D 7H", "KS KH 7C 7D 7H"},
    {"two unsuited high cards", "JS QD 5H 6C 9D", "JS QD -- -- --"},
    {"one high card out of rubbish", "2C 7D 9H JS 4S", "-- -- -- JS --"},
    {"four to an open straight flush", "2H 3H 4H 5H 9C", "2H 3H 4H 5H --"},
};

class BestHold : public ::testing::TestWithParam<BestHoldCase> {};

TEST_P(BestHold, countingAgreesWithEveryDrawAndFindsTheBestHold) {
  const THand hand = handOf(GetParam().hand);
  const HoldTable fast = valueHolds(hand);
  const HoldTable plain = valueHoldsByEveryDraw(hand);
  for (int mask = 0; mask < kHolds; ++mask) {
    EXPECT_EQ(fast[mask].counts, plain[mask].counts) << holdText(hand, static_cast<HoldMask>(mask));
    EXPECT_EQ(fast[mask].draws, choose(kUndealt, kHandSize - heldCards(static_cast<HoldMask>(mask))));
  }
  EXPECT_EQ(holdText(hand, bestHold(fast).mask), GetParam().best);
  EXPECT_EQ(holdText(hand, rankHolds(plain)[0]), GetParam().best);
}

// The case's hand as the test's name: "AH_KH_QH_JH_3H".
std::string caseName(const ::testing::TestParamInfo<BestHoldCase>& info) {
  std::string name = info.param.hand;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Hands, BestHold, ::testing::ValuesIn(kBestHolds), caseName);

TEST(HoldsTest, holdingAllFivePaysWhatTheGameEvaluatorPays) {
  // One hand per line of the pay table, and one that pays nothing.
  for (const char* text : {"AD KD QD JD TD", "9C TC JC QC KC", "QS QH QC QD 2S", "KS KH KC 5D 5S", "2C 7C 9C JC 4C",
                           "TS JD QH KC AS", "8S 8H 8C 2D 5S", "JS JD 4H 4C 9D", "QS QH 3C 8D 9S", "TS TH 3C 8D KS"}) {
    const THand hand = handOf(text);
    const HoldValue all = valueHolds(hand)[kHolds - 1];
    EXPECT_EQ(all.draws, 1) << text;
    EXPECT_EQ(all.credits, EvaluateHand(hand).Win) << text;
    EXPECT_EQ(all.counts[lineOfWin(EvaluateHand(hand).Win)], 1) << text;
  }
}

TEST(HoldsTest, equalValuesRankByCardsKeptThenBetterLinesThenPosition) {
  LineCounts twoRoyals{};
  twoRoyals[0] = 2;
  twoRoyals[kNothing] = 45;
  LineCounts mixed{};  // the same credits as two royal flushes, from other lines
  mixed[1] = 5;
  mixed[8] = 5;
  mixed[kNothing] = 37;
  const HoldValue keepsFour = makeHold(0b01111, twoRoyals);
  const HoldValue keepsFourLater = makeHold(0b11110, twoRoyals);
  const HoldValue keepsFourMixed = makeHold(0b10111, mixed);
  ASSERT_EQ(keepsFour.credits, keepsFourMixed.credits);
  LineCounts threeCards{};
  threeCards[0] = 45;  // of 1081 draws: a little less than 2 of 47, which is 46 of 1081
  threeCards[kNothing] = 1081 - threeCards[0];
  const HoldValue keepsThree = makeHold(0b00111, threeCards);

  EXPECT_TRUE(ranksBefore(keepsFour, keepsFourMixed));
  EXPECT_FALSE(ranksBefore(keepsFourMixed, keepsFour));
  EXPECT_TRUE(ranksBefore(keepsFour, keepsFourLater));
  EXPECT_FALSE(ranksBefore(keepsFourLater, keepsFour));
  EXPECT_TRUE(ranksBefore(keepsFourLater, keepsThree));  // more credits, though later positions

  LineCounts exactlyAsMuch{};
  exactlyAsMuch[0] = 46;
  exactlyAsMuch[kNothing] = 1081 - 46;
  const HoldValue keepsThreeEqual = makeHold(0b00111, exactlyAsMuch);
  EXPECT_EQ(keepsThreeEqual.credits * keepsFour.draws, keepsFour.credits * keepsThreeEqual.draws);
  EXPECT_TRUE(ranksBefore(keepsFourLater, keepsThreeEqual));  // equal value: more cards kept first
}

}  // namespace
}  // namespace dm::analyze
