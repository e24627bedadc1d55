// The report of one dealt hand: its 32 holds, best first.
#ifndef DM_ANALYZE_HAND_REPORT_H
#define DM_ANALYZE_HAND_REPORT_H

#include <ostream>

#include "analyze/holds.h"

namespace dm::analyze {

void writeHandText(const THand& hand, const HoldTable& holds, std::ostream& out);
void writeHandJson(const THand& hand, const HoldTable& holds, std::ostream& out);

}  // namespace dm::analyze

#endif
