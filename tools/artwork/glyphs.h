#pragma once
// Button glyphs, the window icon and the message-box pictures. The glyphs and
// message-box pictures are drawn on olive (kOlive, RGB 128, 128, 0), the colour
// that is left out when they are drawn.

#include "tools/artwork/sprite.h"

namespace dm::tools {

// One normal glyph; the button picture puts it beside its greyed copy.
Sprite aboutGlyph();  // 16 x 16: a red question mark in a yellow circle
Sprite soundGlyph();  // 16 x 16: a loudspeaker sending out red sound lines
Sprite exitGlyph();   // 18 x 18: an open door with a green lamp above it

Sprite windowIcon();  // 32 x 32: two cards and a coin on green felt, no olive

// 32 x 32 pictures of the message-box kinds.
Sprite warningPicture();
Sprite informationPicture();
Sprite errorPicture();

}  // namespace dm::tools
