#include <cassert>
#include <cstdint>

#include "dealdesk/game/cards.h"

// The evaluator is the one hot loop of the rules (the benchmark runs it over
// every hand), so it works on rank bitmasks and the count of equal-rank pairs
// instead of the grouping pass and sort the rules are usually stated with.
// Both give the same Win and Marks on every hand.

namespace dm {

namespace {

struct CardTables {
  std::array<uint8_t, 256> rank{};
  std::array<uint8_t, 256> suit{};
};

constexpr CardTables makeCardTables() {
  CardTables tables;
  for (int value = 0; value < 256; ++value) {
    tables.rank[value] = static_cast<uint8_t>(CardRank(static_cast<uint8_t>(value)));
    tables.suit[value] = static_cast<uint8_t>(CardSuit(static_cast<uint8_t>(value)));
  }
  return tables;
}

constexpr CardTables kCards = makeCardTables();

constexpr uint32_t rankBit(int rank) { return 1u << rank; }
constexpr uint32_t kAceHighStraight = rankBit(1) | rankBit(10) | rankBit(11) | rankBit(12) | rankBit(13);
constexpr uint32_t kHighRanks = rankBit(1) | rankBit(11) | rankBit(12) | rankBit(13);
constexpr uint32_t kFiveInARow = 0b11111;

// Equal-rank pairs among five cards name the rank groups: one pair 1, two
// pair 2, three of a kind 3, full house 3 + 1, four of a kind 6.
constexpr int kPairsTwoPair = 2;
constexpr int kPairsThree = 3;
constexpr int kPairsFullHouse = 4;
constexpr int kPairsFour = 6;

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

int32_t noGroupWin(uint32_t rankMask, bool flush) {
  const uint32_t lowest = rankMask & (~rankMask + 1);
  const bool straight = rankMask == lowest * kFiveInARow || rankMask == kAceHighStraight;
  if (straight && flush) {
    return rankMask == kAceHighStraight ? kPayTable[0].amount : kPayTable[1].amount;
  }
  if (flush) {
    return kPayTable[4].amount;
  }
  return straight ? kPayTable[5].amount : 0;
}

int32_t groupWin(int pairs, bool highPair) {
  switch (pairs) {
    case kPairsFour: return kPayTable[2].amount;
    case kPairsFullHouse: return kPayTable[3].amount;
    case kPairsThree: return kPayTable[6].amount;
    case kPairsTwoPair: return kPayTable[7].amount;
    default: return highPair ? kPayTable[8].amount : 0;
  }
}

}  // namespace

THandResult EvaluateHand(THand hand) {
  assert(isDistinctDeck(hand) && "EvaluateHand needs five distinct cards of 1..52");
  const uint32_t r0 = kCards.rank[hand[0]], r1 = kCards.rank[hand[1]], r2 = kCards.rank[hand[2]],
                 r3 = kCards.rank[hand[3]], r4 = kCards.rank[hand[4]];
  const bool e01 = r0 == r1, e02 = r0 == r2, e03 = r0 == r3, e04 = r0 == r4, e12 = r1 == r2,
             e13 = r1 == r3, e14 = r1 == r4, e23 = r2 == r3, e24 = r2 == r4, e34 = r3 == r4;
  const int pairs = e01 + e02 + e03 + e04 + e12 + e13 + e14 + e23 + e24 + e34;
  const uint32_t rankMask = rankBit(r0) | rankBit(r1) | rankBit(r2) | rankBit(r3) | rankBit(r4);

  THandResult result;
  if (pairs == 0) {
    const uint8_t s0 = kCards.suit[hand[0]];
    const bool flush = kCards.suit[hand[1]] == s0 && kCards.suit[hand[2]] == s0 &&
                       kCards.suit[hand[3]] == s0 && kCards.suit[hand[4]] == s0;
    result.Win = noGroupWin(rankMask, flush);
  } else {
    // A group of high cards shows as fewer distinct high ranks than high cards.
    const int highCards = (rankBit(r0) & kHighRanks ? 1 : 0) + (rankBit(r1) & kHighRanks ? 1 : 0) +
                          (rankBit(r2) & kHighRanks ? 1 : 0) + (rankBit(r3) & kHighRanks ? 1 : 0) +
                          (rankBit(r4) & kHighRanks ? 1 : 0);
    const bool highPair = __builtin_popcount(rankMask & kHighRanks) < highCards;
    result.Win = groupWin(pairs, highPair);
  }
  if (result.Win != 0) {
    result.Marks = {true, true, true, true, true};
  } else {
    result.Marks = {e01 || e02 || e03 || e04, e01 || e12 || e13 || e14, e02 || e12 || e23 || e24,
                    e03 || e13 || e23 || e34, e04 || e14 || e24 || e34};
  }
  return result;
}

}  // namespace dm
