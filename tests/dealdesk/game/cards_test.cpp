/*
 * Pins down how a card's byte splits into suit and rank, what the pay table says, and what
 * EvaluateHand pays and marks. Small domains are run through completely: all 256 byte values, and
 * all five-card hands of a 52-card deck. A table of named hands gives readable examples, and is
 * used twice, once as written and once in each order of its cards. The full count then catches
 * errors that the examples miss, as a hand put on the wrong line changes two totals.
 */
#include "dealdesk/game/cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/dealdesk/game/hand_notation.h"

namespace dm {
namespace {

using test::hand;

// Turns the five marks into text such as "xx...", so that a failed comparison shows positions in
// the same form as the case table.
std::string marksText(const std::array<bool, kHandSize>& marks) {
  std::string text;
  for (bool mark : marks) {
    text += mark ? 'x' : '.';
  }
  return text;
}

TEST(CardValue, SuitAndRankOfEveryByte) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    SCOPED_TRACE(value);
    // Values 1 to 52 run through four suits of 13, with the Ace first. For 24, (24 - 1) / 13 + 1
    // gives suit 2, and 24 - 13 gives rank 11, a Jack.
    if (value >= 1 && value <= 52) {
      const int suit = (value - 1) / 13 + 1;
      EXPECT_EQ(CardSuit(byte), suit);
      EXPECT_EQ(CardRank(byte), value - 13 * (suit - 1));
    } else {
      // Both functions must give 0 for every other byte, so that no suit or rank is reported for a
      // value outside the deck.
      EXPECT_EQ(CardSuit(byte), 0);
      EXPECT_EQ(CardRank(byte), 0);
    }
  }
}

// Literal results that do not depend on the formula in the test above; 13 and 14, 26 and 27, and
// 39 and 40 are the pairs where an off-by-one error in the suit would show.
TEST(CardValue, NamedCardsAndSuitBoundaries) {
  struct Case {
    uint8_t value;
    int suit;
    int rank;
  } const cases[] = {
      {1, 1, 1},  {13, 1, 13}, {14, 2, 1}, {24, 2, 11}, {26, 2, 13}, {27, 3, 1}, {39, 3, 13},
      {40, 4, 1}, {52, 4, 13}, {0, 0, 0},  {53, 0, 0},  {58, 0, 0},  {62, 0, 0}, {255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value));
    EXPECT_EQ(CardSuit(c.value), c.suit);
    EXPECT_EQ(CardRank(c.value), c.rank);
  }
}

TEST(CardValue, JackOrBetterIsExactlyTheListedValues) {
  // Four values for each suit: the Ace, at the low end, and the three highest. Bytes outside 1 to
  // 52 are not listed, so they must give false.
  const std::vector<int> listed = {1, 11, 12, 13, 14, 24, 25, 26, 27, 37, 38, 39, 40, 50, 51, 52};
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    const bool expected = std::find(listed.begin(), listed.end(), value) != listed.end();
    EXPECT_EQ(IsJackOrBetter(static_cast<uint8_t>(value)), expected);
  }
}

TEST(PayTable, CaptionsAndAmountsAsTheWindowShowsThem) {
  const PayLine expected[] = {
      {"Royal Flush     2000", 2000},  {"Straight Flush   760", 760},      {"Four Of A Kind  520", 520},
      {"Full House         260", 260}, {"Flush                 200", 200}, {"Straight              120", 120},
      {"Three Of A Kind  80", 80},     {"Two Pair             60", 60},    {"Jacks or Better    40", 40},
  };
  // Has to be fatal: the loop below indexes both tables by the size of one.
  ASSERT_EQ(std::size(expected), kPayTable.size());
  for (size_t i = 0; i < kPayTable.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(kPayTable[i].caption, expected[i].caption);
    EXPECT_EQ(kPayTable[i].amount, expected[i].amount);
    // The count-up pays in steps of 20.
    EXPECT_EQ(kPayTable[i].amount % 20, 0);
  }
}

struct HandCase {
  const char* cards;
  int32_t win;
  // Needs exactly five characters, in the order of the cards, since the permutation test indexes
  // it by position.
  const char* marks;  // x for a marked position
};

// Near misses stand beside the hands they resemble: one changed suit takes 2H 3H 4H 5H 6H from 760
// down to 120, and one changed card takes a full house from 260 down to 80. Paying hands are
// marked in full, even where a pair alone decides the win.
const HandCase kHandCases[] = {
    {"AS KS QS JS 10S", 2000, "xxxxx"},                                     // royal flush
    {"10D JD QD KD AD", 2000, "xxxxx"}, {"AH KS QS JS 10S", 120, "xxxxx"},  // ace-high straight in mixed suits
    {"AS 2H 3C 4D 5S", 120, "xxxxx"},                                       // ace-low straight
    {"2H 3H 4H 5H 6H", 760, "xxxxx"},   {"AC 2C 3C 4C 5C", 760, "xxxxx"},  {"9S 10S JS QS KS", 760, "xxxxx"},
    {"2H 3H 4H 5H 6S", 120, "xxxxx"},   {"JS QS KS AS 2S", 200, "xxxxx"},  // no wrap-around straight
    {"QH KH AH 2H 3C", 0, "....."},     {"2C 5C 9C JC KC", 200, "xxxxx"},  {"KS KH KC 5D 5S", 260, "xxxxx"},
    {"KS KH KC 5D 9S", 80, "xxxxx"},    {"2S 2H 2C 5D 9S", 80, "xxxxx"},   {"JS JH 4C 4D 9S", 60, "xxxxx"},
    {"AS AH KC KD 9S", 60, "xxxxx"},  // two high pairs still pay two pair
    {"QS QH 3C 8D 9S", 40, "xxxxx"},    {"3C QS 8D QH 9S", 40, "xxxxx"},   {"AS 3C AD 8D 9S", 40, "xxxxx"},
    {"10S 10H 3C 8D KS", 0, "xx..."},  // a low pair pays nothing, marks its cards
    {"3C 10S 8D KS 10H", 0, ".x..x"},   {"QS QH QC QD 2S", 520, "xxxxx"},  {"2S QS QH QC QD", 520, "xxxxx"},
    {"JS JH JC 4D 9S", 80, "xxxxx"},  // three Jacks never pay as Jacks or better
    {"2S 4H 6C 8D 10S", 0, "....."},    {"AS KH QC JD 9S", 0, "....."},
};

TEST(EvaluateHand, TableOfHands) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.cards);
    const THandResult result = EvaluateHand(hand(c.cards));
    EXPECT_EQ(result.Win, c.win);
    EXPECT_EQ(marksText(result.Marks), c.marks);
  }
}

// Reordering the cards never changes the line paid, and the marks move with the cards.
TEST(EvaluateHand, EveryPermutationPaysTheSameAndMarksTheSameCards) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.cards);
    const THand base = hand(c.cards);
    // Permutes positions, not cards. Starting in ascending order is required, because
    // next_permutation stops after the last arrangement; from here it goes through all 120.
    std::array<int, kHandSize> order = {0, 1, 2, 3, 4};
    do {
      THand permuted{};
      std::array<bool, kHandSize> expectedMarks{};
      for (int i = 0; i < kHandSize; ++i) {
        // Card and mark are taken from the same old position. With marks ".x..x" and the order 0,
        // 1, 2, 4, 3, the expected marks become ".x.x.".
        permuted[i] = base[order[i]];
        expectedMarks[i] = c.marks[order[i]] == 'x';
      }
      const THandResult result = EvaluateHand(permuted);
      EXPECT_EQ(result.Win, c.win) << test::cardText(permuted[0]) << " first";
      EXPECT_EQ(result.Marks, expectedMarks);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Calls visit once for each set of five different cards, 2,598,960 in all. The cards are in
// ascending order, so no set comes up twice. The visitor sees the very array that drives the loops
// and must not change it.
template <typename Visit>
void forEveryHand(Visit visit) {
  THand h{};
  // Each upper limit leaves room for the cards still to come: with the first at 48, the others can
  // only be 49, 50, 51 and 52.
  for (h[0] = 1; h[0] <= 48; ++h[0]) {
    for (h[1] = h[0] + 1; h[1] <= 49; ++h[1]) {
      for (h[2] = h[1] + 1; h[2] <= 50; ++h[2]) {
        for (h[3] = h[2] + 1; h[3] <= 51; ++h[3]) {
          for (h[4] = h[3] + 1; h[4] <= 52; ++h[4]) {
            visit(h);
          }
        }
      }
    }
  }
}

// The published frequencies of five-card poker hands, with Ace-King-Queen-Jack-10
// as a straight and pairs below Jacks paying nothing.
TEST(EvaluateHand, AllHandsPayThePublishedCounts) {
  // The lambda below only counts, and the totals are compared at the end, so an error shows as a
  // few wrong numbers instead of a message for every hand concerned.
  std::map<int32_t, int> countByWin;
  int nothingWithLowPair = 0;
  int nothingUnmarked = 0;
  int payingNotFullyMarked = 0;
  forEveryHand([&](const THand& h) {
    const THandResult result = EvaluateHand(h);
    ++countByWin[result.Win];
    const auto marked = std::count(result.Marks.begin(), result.Marks.end(), true);
    if (result.Win != 0) {
      // A paying hand must have all five marks; the return keeps it out of the two counts for
      // hands that pay nothing.
      payingNotFullyMarked += marked != kHandSize;
      return;
    }
    if (marked == 0) {
      ++nothingUnmarked;
      return;
    }
    // A non-paying hand marks only a pair below Jacks: two cards of one rank.
    int first = -1;
    for (int i = 0; i < kHandSize; ++i) {
      if (result.Marks[i]) {
        if (first < 0) {
          // Remembers the first marked card, so the hand is counted at most once, when the second
          // is reached. Marks of any other kind go into neither count, and the totals below then
          // fail.
          first = i;
        } else if (marked == 2 && CardRank(h[i]) == CardRank(h[first]) && !IsJackOrBetter(h[i])) {
          ++nothingWithLowPair;
        }
      }
    }
  });
  // The counts add up to 2,598,960, so every hand falls on exactly one line.
  const std::map<int32_t, int> published = {
      {2000, 4},    {760, 36},   {520, 624},   {260, 3744},  {200, 5108},
      {120, 10200}, {80, 54912}, {60, 123552}, {40, 337920}, {0, 2062860},
  };
  EXPECT_EQ(countByWin, published);
  EXPECT_EQ(payingNotFullyMarked, 0);
  // Nine of the thirteen ranks are below Jacks, so 9/13 of the 1,098,240 one-pair hands belong
  // here. Together with the unmarked hands they make up the 2,062,860 that pay nothing.
  EXPECT_EQ(nothingWithLowPair, 760320);
  EXPECT_EQ(nothingUnmarked, 1302540);
}

TEST(EvaluateHandDeathTest, DebugBuildsRefuseCardsThatCannotBeInAHand) {
  const THand bad[] = {
      {1, 2, 3, 4, 1},   // a card twice
      {0, 2, 3, 4, 5},   // no card
      {1, 2, 3, 4, 53},  // the joker
      {1, 2, 3, 4, 255},
  };
  for (const THand& h : bad) {
    // In debug builds the call must end the process with a message containing this text. With
    // NDEBUG defined the macro just runs the call, and nothing is checked about its result.
    EXPECT_DEBUG_DEATH(EvaluateHand(h), "distinct cards");
  }
}

}  // namespace
}  // namespace dm
