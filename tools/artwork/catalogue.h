#pragma once
// Every picture the game module carries, under its stored name.

#include <string>
#include <vector>

#include "platform/gfx/bmp.h"
#include "platform/gfx/picture.h"

namespace dm::tools {

struct Artwork {
  std::string name;  // upper case, as stored
  gfx::Picture picture;
  gfx::BmpDepth depth;
};

// The 62 cards in card-value order, then the button pictures, the icon and the
// message-box pictures.
std::vector<Artwork> allArtwork();

// The BMP file of one picture, in its depth and with the palette it was drawn in.
std::vector<std::uint8_t> encodeArtwork(const Artwork& art);

}  // namespace dm::tools
