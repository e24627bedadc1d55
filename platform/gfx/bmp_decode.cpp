/*
 * Turns the bytes of an uncompressed BMP of 1, 4, 8 or 24 bits per pixel into a Picture. decodeBmp
 * empties the output, lets readHeader check the header and fill a Header, then passes that to
 * decodePixels, which relies on those checks for its arithmetic and palette reads. The first error
 * ends the work and is returned. The output is then still empty, because the finished picture is
 * moved into it only after the last row.
 */
#include "platform/gfx/bmp.h"

namespace dm::gfx {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
// Larger pictures than this are refused rather than allocated on a file's word.
constexpr std::int64_t maxPixels = 16 * 1024 * 1024;

// Builds the value byte by byte, lowest byte first, so the data needs no alignment. The caller
// must already know that at + 3 lies inside b.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // positive; topDown says the row order
  bool topDown = false;
  int bits = 0;
  std::size_t paletteAt = 0;
  std::size_t paletteEntries = 0;
  std::size_t pixelsAt = 0;
};

BmpError readHeader(std::span<const std::uint8_t> b, Header& h) {
  if (b.size() < 2) return BmpError::Truncated;
  if (b[0] != 'B' || b[1] != 'M') return BmpError::NotBmp;
  if (b.size() < fileHeaderSize + 4) return BmpError::Truncated;
  const std::uint32_t infoSize = u32(b, fileHeaderSize);
  if (infoSize < infoHeaderSize) return BmpError::UnsupportedHeader;
  if (b.size() < fileHeaderSize + infoHeaderSize) return BmpError::Truncated;
  const auto width = static_cast<std::int32_t>(u32(b, 18));
  const auto height = static_cast<std::int32_t>(u32(b, 22));
  h.bits = u16(b, 28);
  const std::uint32_t compression = u32(b, 30);
  const std::uint32_t colorsUsed = u32(b, 46);
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) return BmpError::UnsupportedDepth;
  if (compression != 0) return BmpError::UnsupportedCompression;
  // INT32_MIN is refused because its positive counterpart would not fit the int that Picture is
  // built with.
  if (width <= 0 || height == 0 || height == INT32_MIN) return BmpError::BadDimensions;
  h.width = width;
  h.topDown = height < 0;
  h.height = h.topDown ? -static_cast<std::int64_t>(height) : height;
  if (h.width * h.height > maxPixels) return BmpError::BadDimensions;
  if (h.bits <= 8) {
    const std::size_t maxEntries = std::size_t{1} << h.bits;
    // A count of zero stands for a full table: at 8 bits that gives 256 entries.
    h.paletteEntries = colorsUsed == 0 ? maxEntries : colorsUsed;
    if (h.paletteEntries > maxEntries) return BmpError::BadPalette;
  }
  h.paletteAt = fileHeaderSize + infoSize;
  // Subtracting only after the position check keeps the unsigned difference from wrapping.
  // decodePixels reads four bytes per entry without a further check.
  if (h.paletteAt > b.size() || (b.size() - h.paletteAt) / 4 < h.paletteEntries) return BmpError::Truncated;
  h.pixelsAt = u32(b, 10);
  return BmpError::None;
}

BmpError decodePixels(std::span<const std::uint8_t> b, const Header& h, Picture& out) {
  // Rows are padded to whole 32-bit units: 3 pixels of 24 bits make 72 bits, rounded up to 96, so
  // the stride is 12 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(h.width) * h.bits + 31) / 32) * 4;
  const auto rows = static_cast<std::size_t>(h.height);
  if (h.pixelsAt > b.size() || (b.size() - h.pixelsAt) / stride < rows) return BmpError::Truncated;
  std::vector<Pixel> palette(h.paletteEntries);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = h.paletteAt + 4 * i;
    palette[i] = pixelOf(b[at + 2], b[at + 1], b[at]);
  }
  Picture pic(static_cast<int>(h.width), static_cast<int>(h.height));
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* src = b.data() + h.pixelsAt + r * stride;
    // Unless topDown is set, the first stored row is the bottom one, so r = 0 lands on y = rows -
    // 1.
    const int y = static_cast<int>(h.topDown ? r : rows - 1 - r);
    for (int x = 0; x < pic.width(); ++x) {
      if (h.bits == 24) {
        const std::uint8_t* p = src + 3 * static_cast<std::size_t>(x);
        pic.at(x, y) = pixelOf(p[2], p[1], p[0]);
        continue;
      }
      const std::size_t bit = static_cast<std::size_t>(x) * h.bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
      // high half of the byte, x = 1 shifts by 0 and takes the low half.
      const unsigned index = (src[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
      // The palette may hold fewer entries than the depth can index, so each index is checked
      // before use.
      if (index >= palette.size()) return BmpError::BadPalette;
      pic.at(x, y) = palette[index];
    }
  }
  out = std::move(pic);
  return BmpError::None;
}

}  // namespace

BmpError decodeBmp(std::span<const std::uint8_t> bytes, Picture& out) {
  out = Picture();
  Header h;
  if (BmpError e = readHeader(bytes, h); e != BmpError::None) return e;
  return decodePixels(bytes, h, out);
}

}  // namespace dm::gfx
