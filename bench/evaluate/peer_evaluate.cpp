/*
 * Evaluates a hand in one pass that gathers a rank mask, a prime product and a suit check, then
 * takes one of two paths. Five distinct ranks are decided from mask and suit; a repeated rank is
 * looked up in a table built once and only read afterwards. Both paths end in resultOf, which
 * turns a line into the amount and marks.
 */
#include "bench/evaluate/peer_evaluate.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace dm::bench {
namespace {

constexpr std::array<uint32_t, 13> kPrime = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

// Pay line index of kPayTable, or -1 for no win.
enum Line : int8_t {
  // The values from 0 up index kPayTable directly, so their order must match its rows.
  lNone = -1,
  lRoyal,
  lStraightFlush,
  lFour,
  lFullHouse,
  lFlush,
  lStraight,
  lThree,
  lTwoPair,
  lJacks
};

struct Group {
  uint32_t product = 0;  // 0: empty slot
  int8_t line = lNone;
  uint16_t groupedRanks = 0;  // ranks (bit 0 the Ace) held by two or more cards
};

// Every multiset of five ranks with a repeat, keyed by its prime product; the
// table size is the smallest at which the products fall into distinct slots.
struct GroupHash {
  std::vector<Group> slots;
  uint32_t size = 0;

  GroupHash() {
    std::vector<Group> groups;
    for (int a = 0; a < 13; ++a)
      for (int b = a; b < 13; ++b)
        for (int c = b; c < 13; ++c)
          for (int d = c; d < 13; ++d)
            for (int e = d; e < 13; ++e) {
              const int ranks[5] = {a, b, c, d, e};
              int count[13] = {};
              for (int r : ranks) ++count[r];
              Group g;
              // Unique factorisation gives each multiset its own product, whatever the card order;
              // the largest, 41 to the fifth, is 115856201 and fits 32 bits.
              g.product = kPrime[a] * kPrime[b] * kPrime[c] * kPrime[d] * kPrime[e];
              int pairs = 0, threes = 0, fours = 0;
              for (int r = 0; r < 13; ++r) {
                if (count[r] >= 2) g.groupedRanks |= static_cast<uint16_t>(1u << r);
                pairs += count[r] == 2;
                threes += count[r] == 3;
                fours += count[r] == 4;
              }
              if (g.groupedRanks == 0) continue;
              if (fours)
                g.line = lFour;
              else if (threes && pairs)
                g.line = lFullHouse;
              else if (threes)
                g.line = lThree;
              else if (pairs == 2)
                g.line = lTwoPair;
              else if (pairs == 1 && (g.groupedRanks & (1u | 1u << 10 | 1u << 11 | 1u << 12)))
                g.line = lJacks;
              groups.push_back(g);
            }
    // Fewer slots than groups must collide, so the search starts at their count and refills an
    // empty table at each size until no two products share a remainder.
    for (size = static_cast<uint32_t>(groups.size());; ++size) {
      slots.assign(size, Group{});
      bool distinct = true;
      for (const Group& g : groups) {
        Group& slot = slots[g.product % size];
        if (slot.product != 0) {
          distinct = false;
          break;
        }
        slot = g;
      }
      if (distinct) return;
    }
  }
};

const GroupHash& groupHash() {
  static const GroupHash hash;
  return hash;
}

constexpr uint16_t kAceHigh = 1u << 0 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12;

THandResult resultOf(int line, uint16_t markedRanks, const int (&rank)[5]) {
  THandResult result;
  if (line != lNone) {
    result.Win = kPayTable[static_cast<std::size_t>(line)].amount;
    result.Marks.fill(true);
    return result;
  }
  // Without a win only grouped cards are marked, such as both cards of a low pair.
  for (int i = 0; i < kHandSize; ++i) result.Marks[i] = (markedRanks >> rank[i] & 1) != 0;
  return result;
}

}  // namespace

THandResult peerEvaluateHand(const THand& hand) {
  int rank[5];
  uint16_t mask = 0;
  uint32_t product = 1;
  bool oneSuit = true;
  for (int i = 0; i < kHandSize; ++i) {
    rank[i] = CardRank(hand[i]) - 1;
    mask |= static_cast<uint16_t>(1u << rank[i]);
    product *= kPrime[rank[i]];
    oneSuit = oneSuit && CardSuit(hand[i]) == CardSuit(hand[0]);
  }
  if (std::popcount(mask) == kHandSize) {
    // The lowest set bit times 31 gives five adjacent bits: ranks 5 to 9 make mask 496, lowest bit
    // 16, and 16 * 31 = 496. The ace-high mask has a gap, hence its own test.
    const bool straight = mask == kAceHigh || mask == (mask & -mask) * 0b11111;
    int line = lNone;
    if (oneSuit)
      line = !straight ? lFlush : mask == kAceHigh ? lRoyal : lStraightFlush;
    else if (straight)
      line = lStraight;
    return resultOf(line, 0, rank);
  }
  const GroupHash& hash = groupHash();
  // No product comparison is needed, as every hand with a repeated rank has its entry.
  const Group& g = hash.slots[product % hash.size];
  return resultOf(g.line, g.groupedRanks, rank);
}

}  // namespace dm::bench
