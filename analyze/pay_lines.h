// The lines a hand can end on: the nine lines of the game's own pay table, best
// first, then "nothing". Amounts and names are read from that table, so the
// analysis pays exactly what the game pays.
#ifndef DM_ANALYZE_PAY_LINES_H
#define DM_ANALYZE_PAY_LINES_H

#include <array>
#include <cstdint>
#include <string_view>

#include "dealdesk/game/cards.h"

namespace dm::analyze {

inline constexpr int kPayingLines = static_cast<int>(kPayTable.size());
inline constexpr int kNothing = kPayingLines;  // the line of a hand that pays 0
inline constexpr int kLines = kPayingLines + 1;

// How many hands (or draws) end on each line, by line.
using LineCounts = std::array<int64_t, kLines>;

// The line whose amount is `win`; kNothing for 0. `win` must be 0 or an amount of the table.
int lineOfWin(int32_t win);
// The line that the game's evaluator pays for five distinct cards.
int lineOfHand(const THand& hand);
// Credits for the stake of 10; 0 for kNothing.
constexpr int32_t lineAmount(int line) { return line < kPayingLines ? kPayTable[line].amount : 0; }
// The caption without its amount ("Royal Flush"), or "Nothing".
std::string_view lineName(int line);
// The credits that all the counted hands pay together.
int64_t totalCredits(const LineCounts& counts);

}  // namespace dm::analyze

#endif
