// Cards as players write them: a rank A 2-9 T J Q K (10 also for the ten, any
// case) and a suit S H C D, e.g. "AS", "th", "10D".
#ifndef DM_ANALYZE_CARD_NAMES_H
#define DM_ANALYZE_CARD_NAMES_H

#include <optional>
#include <string>
#include <string_view>

#include "dealdesk/game/cards.h"

namespace dm::analyze {

// The card `text` names, or nothing.
std::optional<TCardValue> parseCard(std::string_view text);

// Five distinct cards separated by blanks or commas; on failure nothing, and
// `error` says what is wrong in one line.
std::optional<THand> parseHand(std::string_view text, std::string& error);

// "AS" .. "KD", the ten as "T".
std::string cardName(TCardValue card);

}  // namespace dm::analyze

#endif
