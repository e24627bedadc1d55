// Cards and hands as players write them.
#include <gtest/gtest.h>

#include "analyze/card_names.h"

namespace dm::analyze {
namespace {

// Checks reading and writing of cards and hands in both directions, with parseCard() and
// cardName() for one card and parseHand() for five. A card is a number from 1 to 52, thirteen to a
// suit in the order spades, hearts, clubs, diamonds, with the ace first: TH is 13 + 10 = 23.
TEST(CardNamesTest, cardsInEveryAcceptedSpelling) {
  const struct {
    const char* text;
    int value;  // 0: not a card
  } cases[] = {
      {"AS", 1},  {"as", 1},  {"KS", 13}, {"AH", 14}, {"TH", 23},  {"th", 23}, {"10H", 23}, {"JH", 24},
      {"2C", 28}, {"9c", 35}, {"AD", 40}, {"KD", 52}, {"10d", 49}, {"1S", 0},  {"0S", 0},   {"11S", 0},
      {"AX", 0},  {"A", 0},   {"", 0},    {"ASS", 0}, {"TTH", 0},  {"S", 0},   {"1H", 0},
  };
  for (const auto& c : cases) {
    const std::optional<TCardValue> card = parseCard(c.text);
    EXPECT_EQ(card.value_or(0), c.value) << c.text;
  }
}

TEST(CardNamesTest, namesReadBackAsTheSameCard) {
  for (int value = 1; value <= 52; ++value) {
    const std::string name = cardName(static_cast<TCardValue>(value));
    // A name that fails to parse gives 0, which no card has, so it cannot pass as a match.
    EXPECT_EQ(parseCard(name).value_or(0), value) << name;
  }
  // Ten is written T, though 10H is read as well.
  EXPECT_EQ(cardName(23), "TH");
}

TEST(CardNamesTest, badHandsSayWhatIsWrong) {
  const struct {
    const char* text;
    const char* error;  // empty: a valid hand
  } cases[] = {
      {"AS KS QS JS 9H", ""},
      {"as,ks, qs js  10h", ""},
      {"AS KS QS JS", "a hand is five cards, not 4"},
      {"AS KS QS JS 9H 8H", "a hand is five cards, not 6"},
      {"", "a hand is five cards, not 0"},
      {"AS KS QS JS 9X", "\"9X\" is not a card"},
      {"AS KS QS JS as", "the card AS appears twice"},
      {"TH 10H 2C 3C 4C", "the card TH appears twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<THand> hand = parseHand(c.text, error);
    EXPECT_EQ(hand.has_value(), *c.error == '\0') << c.text;
    // Only the start of the message is compared. An empty expected text matches anything, so for
    // valid hands the line above is the real check.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace dm::analyze
