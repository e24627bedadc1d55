#include "analyze/pay_lines.h"

#include <cassert>

namespace dm::analyze {

namespace {

constexpr int32_t kTopAmount = kPayTable[0].amount;

// The line of every win from 0 to the top amount; the counting asks for one
// per multiset of ranks, millions of times in a whole-game pass.
struct LineByWin {
  int8_t line[kTopAmount + 1];
};

constexpr LineByWin makeLineByWin() {
  LineByWin table{};
  for (int8_t& line : table.line) {
    line = -1;
  }
  table.line[0] = kNothing;
  for (int line = 0; line < kPayingLines; ++line) {
    table.line[kPayTable[line].amount] = static_cast<int8_t>(line);
  }
  return table;
}

constexpr LineByWin kLineByWin = makeLineByWin();

}  // namespace

int lineOfWin(int32_t win) {
  assert(win >= 0 && win <= kTopAmount && kLineByWin.line[win] >= 0 && "a win that is not on the pay table");
  return kLineByWin.line[win];
}

int lineOfHand(const THand& hand) { return lineOfWin(EvaluateHand(hand).Win); }

std::string_view lineName(int line) {
  if (line >= kPayingLines) {
    return "Nothing";
  }
  // The captions line their amounts up with blanks: the name ends at the last
  // letter before the amount.
  const std::string_view caption = kPayTable[line].caption;
  const size_t amount = caption.find_last_of(' ');
  return caption.substr(0, caption.find_last_not_of(' ', amount) + 1);
}

int64_t totalCredits(const LineCounts& counts) {
  int64_t credits = 0;
  for (int line = 0; line < kLines; ++line) {
    credits += counts[line] * lineAmount(line);
  }
  return credits;
}

}  // namespace dm::analyze
