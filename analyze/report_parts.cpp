/*
 * Turns holds, lines and fractions into the forms that reports print, keeping no state of its own.
 * writeFraction writes into the caller's JsonWriter, and the caller gives the key first when the
 * object is a member.
 */
#include "analyze/report_parts.h"

#include <array>

#include "analyze/card_names.h"

namespace dm::analyze {

std::string holdText(const THand& hand, HoldMask mask) {
  std::string text;
  for (int position = 0; position < kHandSize; ++position) {
    if (position > 0) {
      text.push_back(' ');
    }
    text += (mask >> position & 1) ? cardName(hand[position]) : "--";
  }
  return text;
}

std::string_view lineCode(int line) {
  // Indexed by line, so the order must follow the pay table, with kNothing last.
  static constexpr std::array<std::string_view, kLines> kCodes = {"RF", "SF", "4K", "FH", "FL",
                                                                  "ST", "3K", "2P", "JB", "--"};
  return kCodes[static_cast<size_t>(line)];
}

void writeFraction(JsonWriter& json, const ExactFraction& fraction, int places, unsigned scale) {
  json.beginObject();
  json.key("numerator").string(wideText(fraction.numerator));
  json.key("denominator").string(wideText(fraction.denominator));
  json.key("value").number(decimalText(fraction, places, scale));
  json.endObject();
}

// 94 credits over 47 draws reduce to 2/1.
ExactFraction holdCredits(const HoldValue& hold) {
  return reduced(static_cast<Wide>(hold.credits), static_cast<Wide>(hold.draws));
}

}  // namespace dm::analyze
