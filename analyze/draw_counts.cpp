#include "analyze/draw_counts.h"

#include <array>
#include <cassert>

namespace dm::analyze {

namespace {

constexpr int kRanks = 13;
constexpr int kSuits = 4;

constexpr TCardValue cardOf(int rank, int suit) { return static_cast<TCardValue>(suit * kRanks + rank + 1); }

// 0 for the Ace up to 12 for the King; the modulo keeps the index in range
// for the compiler, which cannot see that only cards of 1..52 arrive here.
int rankIndex(TCardValue card) { return (CardRank(card) + kRanks - 1) % kRanks; }

// C(n, k) for the at most four free cards of a rank.
constexpr int64_t kChooseOfRank[5][5] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

// What every drawn multiset of ranks is counted against.
struct Deck {
  std::array<int, kRanks> heldOfRank{};
  std::array<int, kRanks> free{};           // cards of the rank neither held nor dead
  std::array<uint8_t, kRanks> freeSuits{};  // bit s: that card of the rank is free
  uint8_t flushSuits = 0;                   // bit s: a flush in suit s is still possible
};

Deck deckFor(std::span<const TCardValue> held, CardSet dead) {
  Deck deck;
  uint8_t heldSuits = 0;
  CardSet gone = dead;
  for (TCardValue card : held) {
    ++deck.heldOfRank[rankIndex(card)];
    heldSuits |= static_cast<uint8_t>(1u << (CardSuit(card) - 1));
    gone |= cardBit(card);
  }
  for (int rank = 0; rank < kRanks; ++rank) {
    for (int suit = 0; suit < kSuits; ++suit) {
      if ((gone & cardBit(cardOf(rank, suit))) == 0) {
        ++deck.free[rank];
        deck.freeSuits[rank] |= static_cast<uint8_t>(1u << suit);
      }
    }
  }
  // Held cards of two suits rule every flush out; none leave all four open.
  deck.flushSuits = held.empty() ? 0xF : (heldSuits & (heldSuits - 1)) == 0 ? heldSuits : 0;
  return deck;
}

// Two stand-ins for the final hands of one multiset: `mixed` with the suits
// spread so it is no flush, `suited` with every card in one suit. Copy c of a
// rank r takes suit (r + c) mod 4: copies of a rank never collide, and no five
// different ranks share a residue mod 4, so `mixed` never is a flush.
struct StandIns {
  THand mixed{};
  THand suited{};
  int cards = 0;

  void add(int rank, int copy) {
    mixed[cards] = cardOf(rank, (rank + copy) % kSuits);
    suited[cards] = cardOf(rank, 0);
    ++cards;
  }
};

class MultisetCounter {
 public:
  MultisetCounter(const Deck& deck, std::span<const TCardValue> held) : deck_(deck) {
    std::array<int, kRanks> copies{};
    for (TCardValue card : held) {
      const int rank = rankIndex(card);
      hand_.add(rank, copies[rank]++);
    }
  }

  LineCounts run(int draws) {
    walk(0, draws, 1, deck_.flushSuits);
    return counts_;
  }

 private:
  // Draws `left` more cards of ranks `from` and above. `ways` counts the
  // choices of suits so far; `flushSuits` the suits that can still make the
  // hand a flush (the ranks so far all differ and are free in that suit).
  void walk(int from, int left, int64_t ways, uint8_t flushSuits) {
    if (left == 0) {
      settle(ways, flushSuits);
      return;
    }
    const int cards = hand_.cards;
    for (int rank = from; rank < kRanks; ++rank) {
      const int free = deck_.free[rank];
      const int held = deck_.heldOfRank[rank];
      for (int take = 1; take <= left && take <= free; ++take) {
        hand_.add(rank, held + take - 1);
        const bool distinct = take == 1 && held == 0;
        walk(rank + 1, left - take, ways * kChooseOfRank[free][take],
             distinct ? static_cast<uint8_t>(flushSuits & deck_.freeSuits[rank]) : uint8_t{0});
      }
      hand_.cards = cards;
    }
  }

  // One multiset complete: one flush per open suit, every other choice of
  // suits pays as the mixed stand-in.
  void settle(int64_t ways, uint8_t flushSuits) {
    assert(hand_.cards == kHandSize);
    const int64_t flushes = __builtin_popcount(flushSuits);
    if (flushes != 0) {
      counts_[lineOfHand(hand_.suited)] += flushes;
    }
    counts_[lineOfHand(hand_.mixed)] += ways - flushes;
  }

  const Deck& deck_;
  StandIns hand_;
  LineCounts counts_{};
};

}  // namespace

LineCounts countHands(std::span<const TCardValue> held, CardSet dead) {
  assert(held.size() <= static_cast<size_t>(kHandSize));
  const Deck deck = deckFor(held, dead);
  return MultisetCounter(deck, held).run(kHandSize - static_cast<int>(held.size()));
}

}  // namespace dm::analyze
