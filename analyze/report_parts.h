// Pieces that the text and JSON reports of every command share.
#ifndef DM_ANALYZE_REPORT_PARTS_H
#define DM_ANALYZE_REPORT_PARTS_H

#include <string>
#include <string_view>

#include "analyze/exact_fraction.h"
#include "analyze/holds.h"
#include "analyze/json_writer.h"

namespace dm::analyze {

// The hand with discarded positions as "--": "AS KS QS JS --".
std::string holdText(const THand& hand, HoldMask mask);
// Two or three letters per line for narrow columns ("RF", "4K", "JB").
std::string_view lineCode(int line);
// {"numerator": "…", "denominator": "…", "value": …}, the integers as strings
// since they may not fit a double; `value` is the fraction times `scale`.
void writeFraction(JsonWriter& json, const ExactFraction& fraction, int places, unsigned scale = 1);
// Expected credits of a hold, exactly, in lowest terms.
ExactFraction holdCredits(const HoldValue& hold);

}  // namespace dm::analyze

#endif
