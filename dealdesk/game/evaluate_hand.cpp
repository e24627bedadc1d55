#include <atomic>
#include <cassert>
#include <cstdint>

#include "dealdesk/game/cards.h"

// The evaluator is the hot loop of the rules (the benchmark runs it over every
// hand), so it answers from a table instead of grouping and sorting each time.
// Without a flush, Win and Marks depend only on the five ranks in position
// order: 13^5 rank patterns, each classified once, on first use. A flush has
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
    {0, kPayTable[8].amount, kPayTable[7].amount, kPayTable[6].amount, kPayTable[5].amount,
     kPayTable[5].amount, kPayTable[3].amount, kPayTable[2].amount},
    {kPayTable[4].amount, kPayTable[8].amount, kPayTable[7].amount, kPayTable[6].amount,
     kPayTable[1].amount, kPayTable[0].amount, kPayTable[3].amount, kPayTable[2].amount},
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
        tables.part[position][value] = static_cast<uint64_t>(CardRank(card) - 1) * weight |
                                       uint64_t{1} << (32 + 4 * (CardSuit(card) - 1));
      }
    }
    weight *= kRanks;
  }
  return tables;
}

constexpr PositionTables kPositions = makePositionTables();

// Class in the top three bits, marks by position (bit 0 is position 1) below.
uint8_t classifyPattern(int pattern) {
  int rank[kHandSize];
  for (int position = kHandSize - 1; position >= 0; --position) {
    rank[position] = pattern % kRanks;
    pattern /= kRanks;
  }
  int count[kRanks] = {};
  for (int r : rank) {
    ++count[r];
  }
  uint8_t marks = 0;
  int pairs = 0, triples = 0, quads = 0;
  bool highPair = false;
  uint32_t rankMask = 0;
  for (int position = 0; position < kHandSize; ++position) {
    const int r = rank[position];
    rankMask |= 1u << r;
    if (count[r] >= 2) {
      marks |= static_cast<uint8_t>(1u << position);
    }
  }
  for (int r = 0; r < kRanks; ++r) {
    pairs += count[r] == 2;
    triples += count[r] == 3;
    quads += count[r] == 4;
    highPair = highPair || (count[r] >= 2 && (r == 0 || r >= 10));
  }
  // Ranks are 0 for the Ace up to 12 for the King here.
  constexpr uint32_t kAceHigh = 1u << 0 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12;
  const uint32_t lowest = rankMask & (~rankMask + 1);
  PatternClass cls = pcNothing;
  if (quads == 1) {
    cls = pcFourOfAKind;
  } else if (triples == 1) {
    cls = pairs == 1 ? pcFullHouse : pcThreeOfAKind;
  } else if (pairs == 2) {
    cls = pcTwoPair;
  } else if (pairs == 1) {
    cls = highPair ? pcJacksOrBetter : pcNothing;
  } else if (rankMask == kAceHigh) {
    cls = pcAceHighStraight;
  } else if (rankMask == lowest * 0b11111) {
    cls = pcStraight;
  }
  if (cls != pcNothing) {
    marks = kAllMarks;
  }
  return static_cast<uint8_t>(cls << 5 | marks);
}

struct PatternTable {
  PatternTable() {
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
      entry[pattern] = classifyPattern(pattern);
    }
  }
  uint8_t entry[kPatterns];
};

// Built on first use, so programs that link the rules but never evaluate a
// hand do not pay for it. The evaluator reads the pointer and leaves the
// building to a cold tail call, which keeps its own path free of the guard.
std::atomic<const PatternTable*> gPatternTable{nullptr};

[[gnu::cold, gnu::noinline]] THandResult evaluateFirstHand(const THand& hand) {
  static const PatternTable table;
  gPatternTable.store(&table, std::memory_order_release);
  return EvaluateHand(hand);
}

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
  const PatternTable* patterns = gPatternTable.load(std::memory_order_acquire);
  if (patterns == nullptr) [[unlikely]] {
    return evaluateFirstHand(hand);
  }
  const uint8_t entry = patterns->entry[static_cast<uint32_t>(sum)];
  // A suit nibble reaches 5 exactly when all five cards share the suit.
  const bool flush = (((sum >> 32) + 0x3333) & 0x8888) != 0;
  return kResults.result[flush][entry];
}

}  // namespace dm
