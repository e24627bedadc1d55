/*
 * Converts between card text and the numeric card values of the game, for use in tests. A hand is
 * split at blanks and each piece goes through the single-card parser. A bad card and a wrong count
 * both end in an exception.
 */
#include "tests/dealdesk/game/hand_notation.h"

#include <stdexcept>

namespace dm::test {

namespace {

constexpr std::string_view kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
constexpr std::string_view kSuits = "SHCD";

}  // namespace

TCardValue card(std::string_view text) {
  if (text.size() >= 2) {
    const std::string_view rank = text.substr(0, text.size() - 1);
    const size_t suit = kSuits.find(text.back());
    for (int r = 0; r < 13 && suit != std::string_view::npos; ++r) {
      if (kRanks[r] == rank) {
        // AS gives 0 * 13 + 0 + 1 = 1, 10H gives 1 * 13 + 9 + 1 = 23 and KD gives 52.
        return static_cast<TCardValue>(suit * 13 + r + 1);
      }
    }
  }
  throw std::invalid_argument("not a card: \"" + std::string(text) + "\" (write e.g. AS, 10H, KD)");
}

THand hand(std::string_view text) {
  THand result{};
  size_t count = 0;
  size_t start = text.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    const size_t end = text.find(' ', start);
    // Stopping here leaves start on a sixth card, so the check after the loop rejects the text and
    // nothing is written past the array.
    if (count == result.size()) {
      break;
    }
    result[count++] = card(text.substr(start, end - start));
    start = text.find_first_not_of(' ', end);
  }
  if (count != result.size() || start != std::string_view::npos) {
    throw std::invalid_argument("a hand needs exactly five cards: \"" + std::string(text) + "\"");
  }
  return result;
}

std::string cardText(TCardValue value) {
  if (CardSuit(value) == 0) {
    std::string text = "#";
    return text.append(std::to_string(value));
  }
  return std::string(kRanks[CardRank(value) - 1]) + kSuits[CardSuit(value) - 1];
}

}  // namespace dm::test
