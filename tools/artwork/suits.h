#pragma once
// The four suit signs, drawn at any size.

#include <cstdint>

#include "tools/artwork/sprite.h"

namespace dm::tools {

enum class Suit : std::uint8_t { Spades, Hearts, Clubs, Diamonds };

enum class Facing : std::uint8_t { Up, Down };

// Whether (u, v), both 0..1 across the sign's box, lies inside the sign.
bool insideSuit(Suit suit, double u, double v);

// Draws the sign of `suit` into the box of size w x h centred on (cx, cy);
// Facing::Down turns it upside down, as on the lower half of a card.
void drawPip(Sprite& s, Suit suit, double cx, double cy, double w, double h, std::uint8_t ink,
             Facing facing = Facing::Up);

bool isRed(Suit suit);

// The spade without its stem, for the inline of the large ace.
void drawSpadeBody(Sprite& s, double cx, double cy, double w, double h, std::uint8_t ink);

}  // namespace dm::tools
