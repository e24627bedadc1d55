/*
 * Prints a finished GameReturn as aligned text or as one JSON object; the only arithmetic left is
 * turning fractions into decimals, percentages and "1 in N". Both forms walk the lines by index,
 * so the best line comes first and "Nothing" last.
 */
#include "analyze/return_report.h"

#include <cstdio>

#include "analyze/report_parts.h"
#include "dealdesk/game/hand_controller.h"

namespace dm::analyze {

namespace {

// "1 in 60,463" for a chance; "never" for 0.
std::string oneIn(const ExactFraction& chance) {
  // A chance of 0 cannot be inverted: it would become the denominator below.
  if (chance.numerator == 0) {
    return "never";
  }
  // Swapping the parts inverts the chance: 2/9 becomes 9/2, one in 4.5.
  return "1 in " + decimalText(reduced(chance.denominator, chance.numerator), 1);
}

}  // namespace

void writeReturnText(const GameReturn& result, std::ostream& out) {
  out << "Return with optimal play: " << decimalText(result.perCredit, 6, 100) << " %\n";
  out << "  exactly " << fractionText(result.perCredit) << " credits returned per credit staked\n";
  out << "  (each deal held the way that gives the most expected credits for the stake of " << kStake << ")\n";
  out << "How often each line ends the hand under optimal play:\n";
  char row[160];
  for (int line = 0; line < kLines; ++line) {
    const ExactFraction& chance = result.lineChance[line];
    // lineName returns a view that need not end in a NUL, so %s needs a std::string copy; the
    // temporaries live until the call is done. snprintf cuts a row at 159 characters rather than
    // write past the buffer.
    std::snprintf(row, sizeof row, "  %-16s %5d  %12s %%  %s\n", std::string(lineName(line)).c_str(), lineAmount(line),
                  decimalText(chance, 8, 100).c_str(), oneIn(chance).c_str());
    out << row;
  }
  out << "Return when holding nothing: " << decimalText(result.holdingNothingPerCredit, 6, 100) << " %\n";
  out << "  exactly " << fractionText(result.holdingNothingPerCredit) << " credits returned per credit staked\n";
  out << "Deals: " << result.deals << " (" << result.dealClasses
      << " up to a renaming of suits), every draw of every hold counted\n";
}

void writeReturnJson(const GameReturn& result, std::ostream& out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("stake").integer(kStake);
  json.key("deals").integer(static_cast<int64_t>(result.deals));
  json.key("dealClasses").integer(static_cast<int64_t>(result.dealClasses));
  // No value is chained here because writeFraction opens the object that belongs to this key.
  json.key("returnPerCredit");
  writeFraction(json, result.perCredit, 9);
  json.key("returnPercent").number(decimalText(result.perCredit, 6, 100));
  json.key("holdingNothingPerCredit");
  writeFraction(json, result.holdingNothingPerCredit, 9);
  json.key("lines").beginArray();
  for (int line = 0; line < kLines; ++line) {
    json.beginObject();
    json.key("line").string(lineName(line));
    json.key("amount").integer(lineAmount(line));
    json.key("chance");
    writeFraction(json, result.lineChance[line], 12);
    json.endObject();
  }
  json.endArray();
  // Closing the outermost object also writes the final newline.
  json.endObject();
}

}  // namespace dm::analyze
