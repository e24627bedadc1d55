// Exact non-negative fractions for the totals of an analysis: every sum is
// taken in integers and divided only when it is shown.
#ifndef DM_ANALYZE_EXACT_FRACTION_H
#define DM_ANALYZE_EXACT_FRACTION_H

#include <string>

namespace dm::analyze {

__extension__ typedef unsigned __int128 Wide;

struct ExactFraction {
  Wide numerator = 0;
  Wide denominator = 1;  // never 0
  bool operator==(const ExactFraction&) const = default;
};

// numerator / denominator in lowest terms.
ExactFraction reduced(Wide numerator, Wide denominator);
// The digits of `value`.
std::string wideText(Wide value);
// "p/q", or "p" when q is 1.
std::string fractionText(const ExactFraction& value);
// value × scale rounded half up to `places` decimals, e.g. "99.543904".
std::string decimalText(const ExactFraction& value, int places, unsigned scale = 1);

}  // namespace dm::analyze

#endif
