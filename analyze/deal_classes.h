// The 2,598,960 deals fall into 134,459 classes of deals that differ only by a
// renaming of the suits; every deal of a class has the same best play and the
// same chances, so a whole-game analysis values one deal per class.
#ifndef DM_ANALYZE_DEAL_CLASSES_H
#define DM_ANALYZE_DEAL_CLASSES_H

#include <cstdint>
#include <vector>

#include "dealdesk/game/cards.h"

namespace dm::analyze {

struct DealClass {
  THand deal;      // one deal of the class
  uint32_t deals;  // how many deals the class holds (1 to 24)
};

// Every class once, in a fixed order.
std::vector<DealClass> dealClasses();

}  // namespace dm::analyze

#endif
