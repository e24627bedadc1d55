/*
 * Writes the holds of one hand in the order rankHolds gives, either as an aligned text table or as
 * JSON. Both walk the same ranking and use each mask twice: as the index into the table of holds
 * and as the set of held positions. The text shows rounded percentages for the paying lines only,
 * while the JSON gives raw draw counts for all kLines, so a reader can form exact chances.
 */
#include "analyze/hand_report.h"

#include <cstdio>

#include "analyze/card_names.h"
#include "analyze/hold_pattern.h"
#include "analyze/report_parts.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {

namespace {

// Scale 100 makes a percentage with four decimals: 1 of 47 gives "2.1277". `of` must not be zero.
std::string percent(int64_t count, int64_t of) {
  return decimalText(reduced(static_cast<Wide>(count), static_cast<Wide>(of)), 4, 100);
}

}  // namespace

void writeHandText(const THand& hand, const HoldTable& holds, std::ostream& out) {
  // 0x1F sets all five position bits, so the heading names the whole hand.
  out << "Hand " << holdText(hand, 0x1F) << ": the 32 holds, best first, by expected credits for the stake of 10\n";
  out << "chance of each line in %:";
  for (int line = 0; line < kPayingLines; ++line) {
    out << ' ' << lineCode(line) << ' ' << lineName(line) << (line + 1 < kPayingLines ? "," : "\n");
  }
  char row[256];
  // These column widths must match the row format in the loop below, or the headings drift off
  // their columns.
  std::snprintf(row, sizeof row, "%3s  %-14s  %10s  %-17s", "#", "hold", "credits", "exactly");
  out << row;
  for (int line = 0; line < kPayingLines; ++line) {
    // The std::string copy gives %s a terminated string, and it lives until snprintf returns.
    std::snprintf(row, sizeof row, " %8s", std::string(lineCode(line)).c_str());
    out << row;
  }
  out << "  pattern\n";
  int place = 0;
  for (HoldMask mask : rankHolds(holds)) {
    const HoldValue& hold = holds[mask];
    const ExactFraction credits = holdCredits(hold);
    // Places are numbered from 1 without a break, so holds of equal value still get different
    // numbers.
    std::snprintf(row, sizeof row, "%3d  %-14s  %10s  %-17s", ++place, holdText(hand, mask).c_str(),
                  decimalText(credits, 4).c_str(), fractionText(credits).c_str());
    out << row;
    for (int line = 0; line < kPayingLines; ++line) {
      std::snprintf(row, sizeof row, " %8s", percent(hold.counts[line], hold.draws).c_str());
      out << row;
    }
    out << "  " << patternName(patternOf(hand, mask)) << '\n';
  }
}

// Keys and values go out in the order of these calls, so each begin needs its matching end after
// the members it encloses.
void writeHandJson(const THand& hand, const HoldTable& holds, std::ostream& out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("hand").beginArray();
  for (TCardValue card : hand) {
    json.string(cardName(card));
  }
  json.endArray();
  json.key("stake").integer(kStake);
  json.key("holds").beginArray();
  int place = 0;
  for (HoldMask mask : rankHolds(holds)) {
    const HoldValue& hold = holds[mask];
    json.beginObject();
    json.key("place").integer(++place);
    json.key("held").beginArray();
    for (int position = 0; position < kHandSize; ++position) {
      // Bit p of the mask stands for hand[p]; discarding everything leaves this array and the next
      // one empty.
      if (mask >> position & 1) {
        json.string(cardName(hand[position]));
      }
    }
    json.endArray();
    json.key("positions").beginArray();
    for (int position = 0; position < kHandSize; ++position) {
      if (mask >> position & 1) {
        // Positions are shown counting from 1: mask 5 has bits 0 and 2 set and gives 1 and 3.
        json.integer(position + 1);
      }
    }
    json.endArray();
    json.key("pattern").string(patternName(patternOf(hand, mask)));
    json.key("expectedCredits");
    writeFraction(json, holdCredits(hold), 6);
    json.key("draws").integer(hold.draws);
    json.key("lines").beginArray();
    for (int line = 0; line < kLines; ++line) {
      json.beginObject();
      json.key("line").string(lineName(line));
      json.key("amount").integer(lineAmount(line));
      // A count out of the hold's "draws" above, not a percentage.
      json.key("draws").integer(hold.counts[line]);
      json.endObject();
    }
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace dm::analyze
