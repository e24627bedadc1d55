// The report of the whole game's return.
#ifndef DM_ANALYZE_RETURN_REPORT_H
#define DM_ANALYZE_RETURN_REPORT_H

#include <ostream>

#include "analyze/game_return.h"

namespace dm::analyze {

void writeReturnText(const GameReturn& result, std::ostream& out);
void writeReturnJson(const GameReturn& result, std::ostream& out);

}  // namespace dm::analyze

#endif
