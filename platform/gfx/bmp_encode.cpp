/*
 * Writes a Picture as an uncompressed BMP in memory, the counterpart of the decoder. encodeBmp
 * settles the palette, refuses what it cannot write by returning an empty vector, then appends
 * headers, palette and pixel rows in file order. putRow packs one row at a time and, below 24
 * bits, asks nearest for the palette index of each pixel.
 */
#include <array>

#include "platform/gfx/bmp.h"

namespace dm::gfx {
namespace {

constexpr std::array<TColor, 2> mono = {clBlack, clWhite};
constexpr std::array<TColor, 16> classic16 = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                              clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                              clBlue,  clFuchsia, clAqua,   clWhite};

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

int channel(TColor c, int shift) { return (c >> shift) & 0xFF; }

// Picks the entry with the smallest squared RGB distance; on a tie the lowest index wins, since
// only a smaller distance replaces the best. Pixel keeps red in bits 16 to 23 while TColor keeps
// it in the low byte, hence the different shifts.
unsigned nearest(Pixel p, std::span<const TColor> palette) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  unsigned best = 0;
  int bestDistance = INT32_MAX;
  for (unsigned i = 0; i < palette.size(); ++i) {
    const int dr = r - channel(palette[i], 0), dg = g - channel(palette[i], 8), db = b - channel(palette[i], 16);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void putRow(std::vector<std::uint8_t>& out, const Picture& pic, int y, int bits, std::span<const TColor> palette,
            std::size_t stride) {
  const std::size_t start = out.size();
  // The zero fill sets the padding bytes and is also what lets the packed depths OR their indices
  // into the row.
  out.resize(start + stride, 0);
  std::uint8_t* row = out.data() + start;
  for (int x = 0; x < pic.width(); ++x) {
    const Pixel p = pic.at(x, y);
    if (bits == 24) {
      row[3 * x] = static_cast<std::uint8_t>(p);
      row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
      continue;
    }
    const std::size_t bit = static_cast<std::size_t>(x) * bits;
    // At 1 bit, x = 0 shifts by 7 and x = 7 by 0, so the leftmost pixel takes the highest bit.
    row[bit / 8] |= static_cast<std::uint8_t>(nearest(p, palette) << (8 - bits - bit % 8));
  }
}

}  // namespace

std::span<const TColor> monoPalette() { return mono; }
std::span<const TColor> classicPalette16() { return classic16; }

std::vector<std::uint8_t> encodeBmp(const Picture& picture, BmpDepth depth, std::span<const TColor> palette) {
  const int bits = static_cast<int>(depth);
  if (bits < 24 && palette.empty()) palette = bits == 1 ? monoPalette() : classicPalette16();
  if (bits == 24) palette = {};
  // The limit is 2, 16 or 256 entries by depth. At 24 bits the palette has just been emptied, so
  // it passes.
  if (picture.empty() || palette.size() > (std::size_t{1} << std::min(bits, 8))) return {};
  // Only direct colours can be stored; a negative TColor, such as a system colour, is refused.
  for (TColor c : palette)
    if (c < 0 || c > 0xFFFFFF) return {};

  const std::size_t stride = ((static_cast<std::size_t>(picture.width()) * bits + 31) / 32) * 4;
  const auto pixelsAt = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
  const auto imageSize = static_cast<std::uint32_t>(stride * picture.height());
  std::vector<std::uint8_t> out;
  out.reserve(pixelsAt + imageSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, pixelsAt + imageSize);
  put32(out, 0);
  put32(out, pixelsAt);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(picture.width()));
  // A positive height declares bottom-up rows, so the loop at the end must run from the last row
  // to the first.
  put32(out, static_cast<std::uint32_t>(picture.height()));
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bits));
  put32(out, 0);
  put32(out, imageSize);
  put32(out, 3780);  // 96 pixels per inch
  put32(out, 3780);
  put32(out, static_cast<std::uint32_t>(palette.size()));
  put32(out, 0);
  // Entries are stored blue, green, red, zero. Pure red, 0x0000FF as a TColor, becomes 0xFF0000
  // here and is written as the bytes 00 00 FF 00.
  for (TColor c : palette)
    put32(out, static_cast<std::uint32_t>(channel(c, 16) | channel(c, 8) << 8 | channel(c, 0) << 16));
  for (int y = picture.height() - 1; y >= 0; --y) putRow(out, picture, y, bits, palette, stride);
  return out;
}

}  // namespace dm::gfx
