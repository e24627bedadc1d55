// Where a lamp button puts its lines of text: a vertically centred block with
// margins of 3 pixels, moved right and down by the shift d while the button is
// down, each line clipped to the face and the block to the face height.
#ifndef DM_DEALDESK_CONTROLS_LAMP_TEXT_LAYOUT_H
#define DM_DEALDESK_CONTROLS_LAMP_TEXT_LAYOUT_H

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/geometry.h"

namespace dm {

enum class TAlignStyle : std::uint8_t { Center, AlignLeft, AlignRight };

// The box of each line of a W x H button whose lines measure `widths`, for a
// line height L (font height + 4) and shift d (0 up, 2 down). The text goes
// at the box's top-left, clipped to it; nullopt marks a line below the face,
// which is not drawn.
std::vector<std::optional<gfx::Rect>> lampLineBoxes(int W, int H, int d, int L, const std::vector<int>& widths,
                                                    TAlignStyle align);

}  // namespace dm

#endif
