// The rules of the game as pure functions: card values, suit and rank, the
// jacks-or-better test, the hand evaluator and the pay table. No state, no I/O.
#ifndef DM_DEALDESK_GAME_CARDS_H
#define DM_DEALDESK_GAME_CARDS_H

#include <array>
#include <cstdint>
#include <string_view>

namespace dm {

// 1..52 are the deck: Spades 1-13, Hearts 14-26, Clubs 27-39, Diamonds 40-52,
// each suit Ace, 2..10, Jack, Queen, King. 53 is the joker, 54..62 card backs,
// 0 no card; only 1..52 ever stand in a hand.
using TCardValue = uint8_t;

inline constexpr TCardValue kCardBack = 58;  // the back the table shows and flashes
inline constexpr int kHandSize = 5;

// Five card values by position; index 0 is position 1, the leftmost card.
using THand = std::array<TCardValue, kHandSize>;

// 1 Spades, 2 Hearts, 3 Clubs, 4 Diamonds; 0 for any other byte (0, 53..255).
constexpr int16_t CardSuit(uint8_t value) {
  return (value >= 1 && value <= 52) ? static_cast<int16_t>((value - 1) / 13 + 1) : 0;
}

// 1 Ace, 2..10, 11 Jack, 12 Queen, 13 King; 0 whenever CardSuit gives 0.
constexpr int16_t CardRank(uint8_t value) {
  const int16_t suit = CardSuit(value);
  return suit == 0 ? 0 : static_cast<int16_t>(value - 13 * (suit - 1));
}

// True exactly for the Aces, Jacks, Queens and Kings of the deck.
constexpr bool IsJackOrBetter(uint8_t value) {
  const int16_t rank = CardRank(value);
  return rank == 1 || rank >= 11;
}

struct THandResult {
  int32_t Win = 0;                      // 0 or one amount of kPayTable
  std::array<bool, kHandSize> Marks{};  // by position: flashes while the win is shown
};

// Classifies five distinct cards of 1..52 (debug builds assert it). Ace-King-
// Queen-Jack-10 is a straight, and in one suit the royal flush; every paying
// hand marks all five positions, a hand that pays nothing marks its rank groups.
THandResult EvaluateHand(const THand& hand);

struct PayLine {
  std::string_view caption;  // the text of the window's Label1..Label9, blanks included
  int32_t amount;            // credits paid for the stake of 10, the stake not returned
};

// The nine lines, best first.
inline constexpr std::array<PayLine, 9> kPayTable{{
    {"Royal Flush     2000", 2000},
    {"Straight Flush   760", 760},
    {"Four Of A Kind  520", 520},
    {"Full House         260", 260},
    {"Flush                 200", 200},
    {"Straight              120", 120},
    {"Three Of A Kind  80", 80},
    {"Two Pair             60", 60},
    {"Jacks or Better    40", 40},
}};

}  // namespace dm

#endif
