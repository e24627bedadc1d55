/*
 * Checks encodeBmp mainly by passing its bytes to decodeBmp and comparing the picture that comes
 * back; where the layout matters, u32 reads header fields at fixed byte offsets. The sample
 * function supplies multi-coloured pictures for the lossless cases, while small character-art
 * pictures show which palette entry a lossy depth has chosen. An empty byte vector is how the
 * encoder refuses its input.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>

#include "platform/gfx/bmp.h"
#include "tests/platform/gfx/ascii_canvas.h"
#include "tests/platform/gfx/bmp_bytes.h"

namespace dm::gfx {
namespace {

// Reads four bytes as a little-endian number, the byte order of BMP headers. There is no bounds
// check, so at + 3 must lie inside the vector.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned first: as a promoted int, a value of 0x80 or more shifted
  // by 24 would reach the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Odd widths exercise the row padding of every depth.
Picture sample(int w, int h) {
  const std::array<TColor, 6> colors = {clRed, clLime, clBlue, clWhite, clBlack, rgb(128, 128, 0)};
  Picture p(w, h);
  // Since 7 % 6 is 1, neighbours in a row take successive colours, and each new row starts three
  // further on: (0,1) gets index 3, white.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = *toPixel(colors[(x * 7 + y * 3) % colors.size()]);
  return p;
}

TEST(BmpEncode, TwentyFourBitsRoundTripsExactly) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {71, 96}, {5, 7}}) {
    const Picture original = sample(w, h);
    Picture back;
    ASSERT_EQ(decodeBmp(encodeBmp(original, BmpDepth::Bits24), back), BmpError::None) << w << "x" << h;
    EXPECT_TRUE(back == original) << w << "x" << h;
  }
}

TEST(BmpEncode, SixteenColoursRoundTripWhenEveryColourIsInThePalette) {
  for (auto [w, h] : {std::pair{71, 96}, {3, 1}, {9, 4}}) {
    const Picture original = sample(w, h);
    const std::vector<std::uint8_t> bytes = encodeBmp(original, BmpDepth::Bits4);
    EXPECT_EQ(bytes[28], 4);
    EXPECT_EQ(u32(bytes, 46), 16u);
    Picture back;
    ASSERT_EQ(decodeBmp(bytes, back), BmpError::None);
    EXPECT_TRUE(back == original) << w << "x" << h;
  }
}

TEST(BmpEncode, TwoColoursTakeTheNearestEntry) {
  const Picture art = test::pictureOf({"#.rsb", ".#y.."});
  const std::vector<std::uint8_t> bytes = encodeBmp(art, BmpDepth::Bits1);
  EXPECT_EQ(bytes[28], 1);
  EXPECT_EQ(u32(bytes, 46), 2u);
  // Two headers of 14 and 40 bytes, two palette entries of 4 bytes, and two rows whose 5 bits fill
  // one byte padded to 4: 70 bytes.
  EXPECT_EQ(bytes.size(), 14u + 40 + 8 + 2 * 4);
  Picture back;
  ASSERT_EQ(decodeBmp(bytes, back), BmpError::None);
  // red and blue are nearer black, silver and yellow nearer white.
  EXPECT_EQ(test::rows(Canvas(back)), (std::vector<std::string>{"#..#.", ".##.."}));
}

TEST(BmpEncode, GivenPaletteIsWrittenAndUsed) {
  const std::array<TColor, 2> palette = {rgb(128, 128, 0), clRed};
  const Picture art = test::pictureOf({"ro", "yr"});
  const std::vector<std::uint8_t> bytes = encodeBmp(art, BmpDepth::Bits1, palette);
  // The palette follows the headers at byte 54. Blue is stored first, so red ends up in the third
  // byte of the number, unlike in a TColor.
  EXPECT_EQ(u32(bytes, 54), 0x808000u);  // B G R 0: olive
  EXPECT_EQ(u32(bytes, 58), 0xFF0000u);  // red
  Picture back;
  ASSERT_EQ(decodeBmp(bytes, back), BmpError::None);
  // Yellow has no entry of its own here and goes to olive.
  EXPECT_EQ(test::rows(Canvas(back)), (std::vector<std::string>{"ro", "or"}));
}

TEST(BmpEncode, HeaderFieldsAreTheClassicLayout) {
  const std::vector<std::uint8_t> bytes = encodeBmp(sample(71, 96), BmpDepth::Bits4);
  const std::size_t stride = 36;  // 71 nibbles -> 36 bytes, already a multiple of 4
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(u32(bytes, 2), bytes.size());
  // Pixels start after both headers and sixteen 4-byte palette entries, at byte 118.
  EXPECT_EQ(u32(bytes, 10), 14u + 40 + 64);
  EXPECT_EQ(u32(bytes, 14), 40u);
  EXPECT_EQ(u32(bytes, 18), 71u);
  EXPECT_EQ(u32(bytes, 22), 96u);  // positive: bottom-up
  EXPECT_EQ(u32(bytes, 30), 0u);
  EXPECT_EQ(u32(bytes, 34), stride * 96);
  EXPECT_EQ(bytes.size(), 14 + 40 + 64 + stride * 96);
}

TEST(BmpEncode, SameInputSameBytes) {
  const Picture p = sample(71, 96);
  for (BmpDepth d : {BmpDepth::Bits1, BmpDepth::Bits4, BmpDepth::Bits24})
    EXPECT_EQ(encodeBmp(p, d), encodeBmp(sample(71, 96), d)) << static_cast<int>(d);
}

TEST(BmpEncode, RefusesEmptyPictureAndOversizedPalette) {
  EXPECT_TRUE(encodeBmp(Picture(), BmpDepth::Bits24).empty());
  // One bit per pixel can index two entries, so three cannot be written.
  const std::array<TColor, 3> three = {clRed, clLime, clBlue};
  EXPECT_TRUE(encodeBmp(sample(2, 2), BmpDepth::Bits1, three).empty());
  // One entry would fit, but a system colour is a table reference, not a fixed RGB value, and is
  // refused.
  const std::array<TColor, 1> system = {clBtnFace};
  EXPECT_TRUE(encodeBmp(sample(2, 2), BmpDepth::Bits4, system).empty());
}

}  // namespace
}  // namespace dm::gfx
