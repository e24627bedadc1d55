#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/picture.h"

namespace dm::gfx {

enum class BmpError {
  None,
  Truncated,          // the data ends before the header, palette or pixels do
  NotBmp,             // no "BM" signature
  UnsupportedHeader,  // an info header other than the 40-byte (or later) form
  UnsupportedDepth,   // bits per pixel other than 1, 4, 8, 24
  UnsupportedCompression,
  BadDimensions,  // zero, negative width or too large
  BadPalette,     // palette larger than the depth allows or pixel index past it
};

// Decodes a Windows BMP (BITMAPINFOHEADER or later, 1/4/8/24 bits per pixel,
// uncompressed, bottom-up or top-down, rows padded to 4 bytes). On failure `out`
// is left empty. Reads only inside `bytes`.
BmpError decodeBmp(std::span<const std::uint8_t> bytes, Picture& out);

enum class BmpDepth { Bits1 = 1, Bits4 = 4, Bits24 = 24 };

// Encodes `picture` as a bottom-up BMP with a 40-byte info header. For 1 and 4
// bits each pixel takes the nearest palette entry (squared RGB distance, first
// of equals); `palette` holds direct colours, at most 2 or 16 of them, and an
// empty palette means monoPalette() / classicPalette16(). The same input always
// gives the same bytes. Returns an empty vector for an empty picture or an
// oversized palette.
std::vector<std::uint8_t> encodeBmp(const Picture& picture, BmpDepth depth, std::span<const TColor> palette = {});

// Black, white.
std::span<const TColor> monoPalette();
// The classic 16 colours: black, maroon, green, olive, navy, purple, teal, gray,
// silver, red, lime, yellow, blue, fuchsia, aqua, white.
std::span<const TColor> classicPalette16();

}  // namespace dm::gfx
