#include "analyze/hold_pattern.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>

namespace dm::analyze {

namespace {

enum Kind : uint16_t {
  kDiscardAll,
  kWholeHand,        // all five kept; detail: the line it pays
  kFourDrawingOne,   // four of a kind, the fifth card drawn
  kRankGroups,       // detail: group shape * 4 + kickers
  kToRoyal,          // detail: cards, or for two cards kTwoRoyal + the pair
  kToStraightFlush,  // detail: (cards - 2) * 16 + gaps * 4 + high cards (four cards: outs instead of gaps)
  kToFlush,          // detail: cards * 8 + high cards
  kToStraight,       // detail: (cards - 3) * 32 + outs * 8 + high cards (three cards: gaps instead of outs)
  kHighCards,        // detail: cards * 16 + ranks (two cards: the pair)
  kOther,            // detail: cards * 8 + high cards
};

enum GroupShape { kTrips, kTwoPair, kHighPair, kLowPair };

constexpr int kTwoRoyal = 16;

// Ranks here run 2..14, the ace high; an ace also plays as 1 in a straight.
struct Held {
  int cards = 0;
  std::array<int, 15> count{};  // by rank
  uint32_t rankBits = 0;        // bit r for each rank r held, bit 1 too for an ace
  bool suited = true;
  int high = 0;  // aces, kings, queens and jacks held
};

int highRank(TCardValue card) {
  const int rank = CardRank(card);
  return rank == 1 ? 14 : rank;
}

Held heldOf(const THand& hand, HoldMask mask) {
  Held held;
  int suit = 0;
  for (int position = 0; position < kHandSize; ++position) {
    if ((mask >> position & 1) == 0) {
      continue;
    }
    const int rank = highRank(hand[position]);
    ++held.count[static_cast<size_t>(rank)];
    held.rankBits |= 1u << rank | (rank == 14 ? 2u : 0u);
    held.high += rank >= 11;
    held.suited = held.suited && (suit == 0 || suit == CardSuit(hand[position]));
    suit = CardSuit(hand[position]);
    ++held.cards;
  }
  return held;
}

// The windows of five ranks (low card 1..10) that hold every held rank.
int windowsHolding(uint32_t rankBits) {
  int windows = 0;
  const uint32_t plain = rankBits & ~2u;  // ranks without the ace as 1
  for (int low = 1; low <= 10; ++low) {
    const uint32_t window = 0x1Fu << low;
    const uint32_t asHere = low == 1 ? (plain & ~(1u << 14)) | (rankBits & 2u) : plain;
    windows += (asHere & ~window) == 0;
  }
  return windows;
}

bool fitsAStraight(uint32_t rankBits) { return windowsHolding(rankBits) > 0; }

// Ranks that would complete a straight with four distinct held ranks.
int straightOuts(uint32_t rankBits) {
  int outs = 0;
  for (int rank = 2; rank <= 14; ++rank) {
    const uint32_t with = rankBits | 1u << rank | (rank == 14 ? 2u : 0u);
    if (with != rankBits && __builtin_popcount(with & ~2u) == 5 && fitsAStraight(with)) {
      ++outs;
    }
  }
  return outs;
}

// Missing ranks inside the tightest window over the held ranks.
int gapsOf(uint32_t rankBits, int cards) {
  int best = 13;
  for (bool aceLow : {false, true}) {
    uint32_t bits = rankBits & ~2u;
    if (aceLow && (bits >> 14 & 1)) {
      bits = (bits & ~(1u << 14)) | 2u;
    }
    const int top = 31 - __builtin_clz(bits);
    const int bottom = __builtin_ctz(bits);
    best = std::min(best, top - bottom + 1 - cards);
  }
  return best;
}

constexpr uint32_t kRoyalRanks = 0x1Fu << 10;  // ten to ace

// The index of a pair of distinct ranks of 10..14 (0..9), for names.
int royalPair(uint32_t rankBits) {
  int index = 0;
  for (int a = 14; a >= 11; --a) {
    for (int b = a - 1; b >= 10; --b, ++index) {
      if (rankBits >> a & 1 && rankBits >> b & 1) {
        return index;
      }
    }
  }
  return 0;
}

PatternKey key(Kind kind, int detail) {
  assert(detail >= 0 && detail < kDetails);
  return static_cast<PatternKey>(kind * kDetails + detail);
}

PatternKey groupsKey(const Held& held) {
  int trips = 0, pairs = 0, grouped = 0;
  bool highPair = false;
  for (int rank = 2; rank <= 14; ++rank) {
    const int count = held.count[static_cast<size_t>(rank)];
    if (count == 4) {
      return key(kFourDrawingOne, 0);
    }
    trips += count == 3;
    pairs += count == 2;
    highPair = highPair || (count == 2 && rank >= 11);
    grouped += count >= 2 ? count : 0;
  }
  // Fewer than five cards cannot hold a full house.
  const GroupShape shape = trips ? kTrips : pairs == 2 ? kTwoPair : highPair ? kHighPair : kLowPair;
  return key(kRankGroups, shape * 4 + held.cards - grouped);
}

PatternKey distinctKey(const Held& held) {
  const int cards = held.cards;
  const uint32_t ranks = held.rankBits & ~2u;
  if (held.suited && cards >= 2 && (ranks & ~kRoyalRanks) == 0) {
    return key(kToRoyal, cards == 2 ? kTwoRoyal + royalPair(ranks) : cards);
  }
  if (held.suited && cards >= 2 && fitsAStraight(held.rankBits)) {
    const int spread = cards == 4 ? straightOuts(held.rankBits) : gapsOf(held.rankBits, cards);
    return key(kToStraightFlush, (cards - 2) * 16 + spread * 4 + held.high);
  }
  if (held.suited && cards >= 2) {
    return key(kToFlush, cards * 8 + held.high);
  }
  if (cards >= 3 && fitsAStraight(held.rankBits)) {
    const int spread = cards == 4 ? straightOuts(held.rankBits) : gapsOf(held.rankBits, cards);
    return key(kToStraight, (cards - 3) * 32 + spread * 8 + held.high);
  }
  if (held.high == cards && cards <= 3) {
    if (cards == 1) {
      return key(kHighCards, 16 + 31 - __builtin_clz(ranks));
    }
    return key(kHighCards, cards * 16 + (cards == 2 ? royalPair(ranks) : 0));
  }
  return key(kOther, cards * 8 + held.high);
}

const char* const kRankNames[] = {"", "", "2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q", "K", "A"};

std::string royalPairName(int index) {
  int at = 0;
  for (int a = 14; a >= 11; --a) {
    for (int b = a - 1; b >= 10; --b, ++at) {
      if (at == index) {
        return std::string(kRankNames[a]) + kRankNames[b];
      }
    }
  }
  return "?";
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string highCards(int high) { return plural(high, "high card", "high cards"); }

std::string wholeHandName(int line) {
  switch (line) {
    case 2: return "Four of a kind";
    case 6: return "Three of a kind and two kickers";
    case 7: return "Two pair and a kicker";
    case 8: return "High pair and three kickers";
    case kNothing: return "All five cards, paying nothing";
    default: {
      std::string name(lineName(line));
      for (size_t i = 1; i < name.size(); ++i) {
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
      }
      return name;
    }
  }
}

std::string groupsName(int detail) {
  static const char* const kShapes[] = {"Three of a kind", "Two pair", "High pair", "Low pair"};
  std::string name = kShapes[detail / 4];
  const int kickers = detail % 4;
  return kickers == 0 ? name : name + " and " + plural(kickers, "kicker", "kickers");
}

}  // namespace

PatternKey patternOf(const THand& hand, HoldMask mask) {
  const Held held = heldOf(hand, mask);
  if (held.cards == 0) {
    return key(kDiscardAll, 0);
  }
  if (held.cards == kHandSize) {
    return key(kWholeHand, lineOfHand(hand));
  }
  for (int count : held.count) {
    if (count >= 2) {
      return groupsKey(held);
    }
  }
  return distinctKey(held);
}

std::string patternName(PatternKey key) {
  const int kind = key / kDetails;
  const int detail = key % kDetails;
  switch (kind) {
    case kDiscardAll: return "Discard everything";
    case kWholeHand: return wholeHandName(detail);
    case kFourDrawingOne: return "Four of a kind, drawing the fifth card";
    case kRankGroups: return groupsName(detail);
    case kToRoyal:
      return detail >= kTwoRoyal ? "Suited " + royalPairName(detail - kTwoRoyal)
                                 : std::to_string(detail) + " to a royal";
    case kToStraightFlush: {
      const int cards = detail / 16 + 2, spread = detail / 4 % 4, high = detail % 4;
      if (cards == 4) {
        return std::string("4 to ") + (spread == 2 ? "an open" : "an inside") + " straight flush, " + highCards(high);
      }
      return std::to_string(cards) + " to a straight flush, " + plural(spread, "gap", "gaps") + ", " + highCards(high);
    }
    case kToFlush: return std::to_string(detail / 8) + " to a flush, " + highCards(detail % 8);
    case kToStraight: {
      const int cards = detail / 32 + 3, spread = detail / 8 % 4, high = detail % 8;
      if (cards == 4) {
        return std::string("4 to ") + (spread == 2 ? "an outside" : "an inside") + " straight, " + highCards(high);
      }
      return "3 to a straight, " + plural(spread, "gap", "gaps") + ", " + highCards(high);
    }
    case kHighCards: {
      const int cards = detail / 16;
      if (cards == 1) {
        static const char* const kSingles[] = {"Jack", "Queen", "King", "Ace"};
        return std::string(kSingles[detail % 16 - 11]) + " alone";
      }
      return cards == 2 ? "Unsuited " + royalPairName(detail % 16) : "3 unsuited high cards";
    }
    default: return plural(detail / 8, "other card", "other cards") + ", " + highCards(detail % 8);
  }
}

}  // namespace dm::analyze
