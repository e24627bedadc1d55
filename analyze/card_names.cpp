/*
 * Turns typed cards into card values and back, with the two letter strings as the shared code in
 * both directions. parseHand splits the line into words, sends each through parseCard, and stops
 * at the first word that fails or repeats an earlier card. The number of words is checked last, so
 * a bad card is reported before a wrong count. `error` is written only on failure.
 */
#include "analyze/card_names.h"

#include <cctype>
#include <vector>

namespace dm::analyze {

namespace {

// A letter's index here is its place in the card value, suit * 13 + rank + 1, so reordering either
// string changes every card parsed and named.
constexpr std::string_view kRankLetters = "A23456789TJQK";
constexpr std::string_view kSuitLetters = "SHCD";

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(" \t,", start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) {
      found.push_back(text.substr(start, stop - start));
    }
    // With no separator left, this steps past the end and ends the loop; after doubled separators
    // `stop` equals `start`, and the empty word is skipped.
    start = stop + 1;
  }
  return found;
}

}  // namespace

std::optional<TCardValue> parseCard(std::string_view text) {
  size_t rank = std::string_view::npos;
  if (text.size() == 3 && text.substr(0, 2) == "10") {
    rank = kRankLetters.find('T');
    text.remove_prefix(2);
  } else if (text.size() == 2) {
    rank = kRankLetters.find(upper(text[0]));
    text.remove_prefix(1);
  }
  // One letter must remain once the rank is stripped. A lone "S" gets this far and finds a suit,
  // but its rank is still npos, so it is refused below.
  const size_t suit = text.size() == 1 ? kSuitLetters.find(upper(text[0])) : std::string_view::npos;
  if (rank == std::string_view::npos || suit == std::string_view::npos) {
    return std::nullopt;
  }
  // "TH" has rank index 9 and suit index 1, giving 1 * 13 + 9 + 1 = 23.
  return static_cast<TCardValue>(suit * 13 + rank + 1);
}

std::optional<THand> parseHand(std::string_view text, std::string& error) {
  const std::vector<std::string_view> cards = words(text);
  THand hand{};
  // The bound on hand.size() keeps hand[i] in range; a sixth word is never parsed, only counted
  // below.
  for (size_t i = 0; i < cards.size() && i < hand.size(); ++i) {
    const std::optional<TCardValue> card = parseCard(cards[i]);
    if (!card) {
      // Built apart and moved in: `"\"" + std::string` trips GCC 12's -Wrestrict at -O2.
      std::string why(1, '"');
      why.append(cards[i]).append("\" is not a card: write a rank A 2-9 T J Q K and a suit S H C D, e.g. AS or TH");
      error = std::move(why);
      return std::nullopt;
    }
    for (size_t j = 0; j < i; ++j) {
      if (hand[j] == *card) {
        error = "the card " + cardName(*card) + " appears twice: a hand is five different cards";
        return std::nullopt;
      }
    }
    hand[i] = *card;
  }
  if (cards.size() != hand.size()) {
    error = "a hand is five cards, not " + std::to_string(cards.size()) + ": e.g. \"AS KS QS JS 9H\"";
    return std::nullopt;
  }
  return hand;
}

std::string cardName(TCardValue card) {
  return {kRankLetters.at(static_cast<size_t>(CardRank(card) - 1)),
          kSuitLetters.at(static_cast<size_t>(CardSuit(card) - 1))};
}

}  // namespace dm::analyze
