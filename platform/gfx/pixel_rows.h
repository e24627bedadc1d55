#pragma once

// Private to dm_gfx: the inner loops every fill and text draw ends in.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/color.h"

namespace dm::gfx::detail {

// Writes `p` into `width` pixels of each of `rows` rows, the first starting at
// `first`, each `stride` pixels after the one before. The pattern is 32 bits
// wide, so memset cannot do it; this is its equal for pixels, using the widest
// vector stores the CPU has.
void fillRows(Pixel* first, std::ptrdiff_t stride, std::size_t width, int rows, Pixel p);

// Copies `width` pixels of each of `rows` rows from `from` to `to`, each
// pointer moving by its own stride from one row to the next; the two areas do
// not overlap. Short rows are copied inline (a card's 71 pixels cost less than
// the call into the C library's memcpy), long or end-to-end ones by memcpy.
void copyRows(Pixel* to, std::ptrdiff_t toStride, const Pixel* from, std::ptrdiff_t fromStride, std::size_t width,
              int rows);

// A pixel's three channels spread into 16-bit lanes of one word (blue in the
// lowest), so one multiply weighs all three.
constexpr std::uint64_t channelLanes(Pixel p) {
  return (p & 0xFFu) | (std::uint64_t{p & 0xFF00u} << 8) | (std::uint64_t{p & 0xFF0000u} << 16);
}

// `ink` laid over `under` with coverage a (0..255): each channel
// (ink * a + under * (255 - a) + 127) / 255, rounded down; alpha opaque. `inkLanes`
// is channelLanes(ink). The division is exact for every sum a lane can hold
// (x / 255 == (x + 1 + x / 256) / 256 below 65536), lanes never carry.
constexpr Pixel blend(Pixel under, std::uint64_t inkLanes, unsigned a) {
  constexpr std::uint64_t low = 0x00FF00FF00FFull;
  const std::uint64_t x = inkLanes * a + channelLanes(under) * (255 - a) + 0x007F007F007Full;
  const std::uint64_t q = ((x + ((x >> 8) & low) + 0x000100010001ull) >> 8) & low;
  return 0xFF000000u | static_cast<Pixel>((q & 0xFF) | ((q >> 8) & 0xFF00) | ((q >> 16) & 0xFF0000));
}

}  // namespace dm::gfx::detail
