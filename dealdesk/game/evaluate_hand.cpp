#include <cassert>
#include <cstdint>

#include "dealdesk/game/cards.h"

// The evaluator is the hot loop of the rules (the benchmark runs it over every
// hand), so it answers from a table instead of grouping and sorting each time.
// Without a flush, Win and Marks depend only on the five ranks in position
// order: 13^5 rank patterns, each classified once, by the compiler. A flush has
// five distinct ranks, so its pattern's class tells a plain flush from a
// straight flush and from the royal flush.

namespace dm {

namespace {

constexpr int kRanks = 13;
constexpr int kPatterns = kRanks * kRanks * kRanks * kRanks * kRanks;

// The pattern classes, in the order of kWinByClass.
enum PatternClass : uint8_t {
  pcNothing,
  pcJacksOrBetter,
  pcTwoPair,
  pcThreeOfAKind,
  pcStraight,
  pcAceHighStraight,
  pcFullHouse,
  pcFourOfAKind,
};

constexpr uint8_t kAllMarks = 0x1F;

// Win by [flush][class]. Five distinct cards with a rank group cannot share a
// suit; those flush entries repeat the plain amounts.
constexpr int32_t kWinByClass[2][8] = {
    {0, kPayTable[8].amount, kPayTable[7].amount, kPayTable[6].amount, kPayTable[5].amount, kPayTable[5].amount,
     kPayTable[3].amount, kPayTable[2].amount},
    {kPayTable[4].amount, kPayTable[8].amount, kPayTable[7].amount, kPayTable[6].amount, kPayTable[1].amount,
     kPayTable[0].amount, kPayTable[3].amount, kPayTable[2].amount},
};

// Per position and card value: the rank's share of the pattern index in the
// low half, and a 1 in the card's suit nibble (bit 32 + 4 * (suit - 1)) in the
// high half. Summed over the five positions, the low half is the pattern and
// the high half counts the cards of each suit. Non-cards add nothing.
struct PositionTables {
  uint64_t part[kHandSize][256];
};

constexpr PositionTables makePositionTables() {
  PositionTables tables{};
  uint64_t weight = 1;
  for (int position = kHandSize - 1; position >= 0; --position) {
    for (int value = 0; value < 256; ++value) {
      const auto card = static_cast<uint8_t>(value);
      if (CardSuit(card) != 0) {
        tables.part[position][value] =
            static_cast<uint64_t>(CardRank(card) - 1) * weight | uint64_t{1} << (32 + 4 * (CardSuit(card) - 1));
      }
    }
    weight *= kRanks;
  }
  return tables;
}

constexpr PositionTables kPositions = makePositionTables();

// Class in the top three bits, marks by position (bit 0 is position 1) below,
// from what the five ranks share: the count of equal position pairs tells the
// groups apart (1 pair, 2 two pair, 3 three, 4 full house, 6 four).
constexpr uint8_t classifyPattern(uint32_t rankMask, uint32_t marks, int equalPairs, int pairedRank) {
  // Ranks are 0 for the Ace up to 12 for the King here.
  constexpr uint32_t kAceHigh = 1u << 0 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12;
  PatternClass cls = pcNothing;
  switch (equalPairs) {
    case 6: cls = pcFourOfAKind; break;
    case 4: cls = pcFullHouse; break;
    case 3: cls = pcThreeOfAKind; break;
    case 2: cls = pcTwoPair; break;
    case 1: cls = pairedRank == 0 || pairedRank >= 10 ? pcJacksOrBetter : pcNothing; break;
    case 0:
      if (rankMask == kAceHigh) {
        cls = pcAceHighStraight;
      } else if (rankMask == (rankMask & (~rankMask + 1)) * 0b11111) {
        cls = pcStraight;
      }
      break;
    default: break;
  }
  return static_cast<uint8_t>(cls << 5 | (cls != pcNothing ? kAllMarks : marks));
}

struct PatternTable {
  uint8_t entry[kPatterns];
};

// Walks the patterns in index order, carrying what the earlier positions share,
// so each entry costs a few comparisons: cheap enough to evaluate at compile time.
constexpr void fillPatterns(PatternTable& table, int (&rank)[kHandSize], int position, int index, uint32_t rankMask,
                            uint32_t marks, int equalPairs, int pairedRank) {
  for (int r = 0; r < kRanks; ++r) {
    uint32_t nextMarks = marks;
    int nextPairs = equalPairs;
    int nextPaired = pairedRank;
    for (int earlier = 0; earlier < position; ++earlier) {
      if (rank[earlier] == r) {
        nextMarks |= 1u << earlier | 1u << position;
        ++nextPairs;
        nextPaired = r;
      }
    }
    if (position == kHandSize - 1) {
      table.entry[index + r] = classifyPattern(rankMask | 1u << r, nextMarks, nextPairs, nextPaired);
    } else {
      rank[position] = r;
      fillPatterns(table, rank, position + 1, (index + r) * kRanks, rankMask | 1u << r, nextMarks, nextPairs,
                   nextPaired);
    }
  }
}

constexpr PatternTable makePatternTable() {
  PatternTable table{};
  int rank[kHandSize] = {};
  fillPatterns(table, rank, 0, 0, 0, 0, 0, 0);
  return table;
}

// In the program's read-only data: no first hand pays for building it.
constexpr PatternTable kPatternTable = makePatternTable();

// The result of every table entry, by [flush][entry]: a flush marks all five.
struct ResultTables {
  THandResult result[2][256];
};

constexpr ResultTables makeResultTables() {
  ResultTables tables{};
  for (int flush = 0; flush < 2; ++flush) {
    for (int entry = 0; entry < 256; ++entry) {
      THandResult& result = tables.result[flush][entry];
      result.Win = kWinByClass[flush][entry >> 5];
      const int marks = flush ? kAllMarks : entry & kAllMarks;
      for (int position = 0; position < kHandSize; ++position) {
        result.Marks[position] = (marks >> position & 1) != 0;
      }
    }
  }
  return tables;
}

constexpr ResultTables kResults = makeResultTables();

[[maybe_unused]] bool isDistinctDeck(const THand& hand) {
  uint64_t seen = 0;
  for (TCardValue card : hand) {
    if (card < 1 || card > 52 || (seen >> card & 1) != 0) {
      return false;
    }
    seen |= uint64_t{1} << card;
  }
  return true;
}

}  // namespace

THandResult EvaluateHand(const THand& hand) {
  assert(isDistinctDeck(hand) && "EvaluateHand needs five distinct cards of 1..52");
  const uint64_t sum = kPositions.part[0][hand[0]] + kPositions.part[1][hand[1]] + kPositions.part[2][hand[2]] +
                       kPositions.part[3][hand[3]] + kPositions.part[4][hand[4]];
  const uint8_t entry = kPatternTable.entry[static_cast<uint32_t>(sum)];
  // A suit nibble reaches 5 exactly when all five cards share the suit.
  const bool flush = (((sum >> 32) + 0x3333) & 0x8888) != 0;
  return kResults.result[flush][entry];
}

}  // namespace dm
