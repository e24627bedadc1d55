#pragma once
// The nine card backs. Back 5 is the one the game shows face down, so it is
// the most finished.

#include "tools/artwork/sprite.h"

namespace dm::tools {

// Back 1 to 9, 71 x 96.
Sprite drawCardBack(int number);

}  // namespace dm::tools
