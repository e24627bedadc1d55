// The yardstick: the holds of a hand valued by drawing every possible set of
// cards and evaluating each final hand. Slow and plain; the tests and the
// benchmark hold the fast counting against it.
#ifndef DM_ANALYZE_EVERY_DRAW_H
#define DM_ANALYZE_EVERY_DRAW_H

#include "analyze/holds.h"

namespace dm::analyze {

HoldTable valueHoldsByEveryDraw(const THand& hand);

}  // namespace dm::analyze

#endif
