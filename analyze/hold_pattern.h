// What a hold is, in the words of strategy charts: "4 to a royal", "Low pair",
// "4 to an outside straight". A pattern names the kind of cards held, not
// which ones, so one pattern covers the same play in many deals.
#ifndef DM_ANALYZE_HOLD_PATTERN_H
#define DM_ANALYZE_HOLD_PATTERN_H

#include <cstdint>
#include <string>

#include "analyze/holds.h"

namespace dm::analyze {

// A pattern as a small number: its kind times kDetails plus its detail.
using PatternKey = uint16_t;
inline constexpr int kDetails = 64;
inline constexpr int kPatternKeys = 32 * kDetails;

// At least as many patterns as all deals together produce (105 of them); the
// strategy's tables have a row and a column for each.
inline constexpr int kMostPatternsMet = 192;

// The pattern of holding `mask` of `hand`.
PatternKey patternOf(const THand& hand, HoldMask mask);

// Its name in a chart, e.g. "3 to a straight flush, 1 gap, 1 high card".
std::string patternName(PatternKey key);

}  // namespace dm::analyze

#endif
