#pragma once
// Contact sheets: every picture laid out on one page, for looking at them.

#include <vector>

#include "platform/gfx/picture.h"
#include "tools/artwork/catalogue.h"

namespace dm::tools {

// The pictures in rows of `perRow`, each scaled by `scale` (nearest neighbour)
// and labelled with its name, on the game window's button-face grey. The cards
// are shown as the game draws them, corners cut against the sheet.
gfx::Picture contactSheet(const std::vector<Artwork>& pictures, int scale, int perRow);

}  // namespace dm::tools
