// Hands written as text for tests: "AS KH 10C 5D 2S" (rank A, 2..10, J, Q, K;
// suit S, H, C, D), so a case table reads like the hands it holds.
#ifndef DM_TESTS_DEALDESK_GAME_HAND_NOTATION_H
#define DM_TESTS_DEALDESK_GAME_HAND_NOTATION_H

#include <string>
#include <string_view>

#include "dealdesk/game/cards.h"

namespace dm::test {

// The card value of one card such as "QH"; throws std::invalid_argument on anything else.
TCardValue card(std::string_view text);
// Five cards separated by blanks; throws std::invalid_argument unless exactly five.
THand hand(std::string_view text);
// The text of a card value of the deck ("10C"), or "#<value>" for anything else.
std::string cardText(TCardValue value);

}  // namespace dm::test

#endif
