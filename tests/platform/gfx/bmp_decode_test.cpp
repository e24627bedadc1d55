/*
 * Feeds the decoder hand-built BMP files and checks both sides of its contract: the exact pixels
 * of good files and the error of bad ones. Each file starts as a BmpFields record, is turned into
 * bytes by bmpBytes and goes through decodeBmp. Good pictures are compared as rows from top to
 * bottom, whatever order the file stored them in. Bad input comes as single chosen defects, as
 * every possible truncation and as random damage, and a failed decode must leave the picture
 * empty.
 */
#include <gtest/gtest.h>

#include "platform/gfx/bmp.h"
#include "tests/platform/gfx/bmp_bytes.h"

namespace dm::gfx {
namespace {

using test::bmpBytes;
using test::BmpFields;

constexpr Pixel R = pixelOf(255, 0, 0), G = pixelOf(0, 255, 0), B = pixelOf(0, 0, 255), W = pixelOf(255, 255, 255),
                K = pixelOf(0, 0, 0), O = pixelOf(128, 128, 0);

// Rows top to bottom.
using Pixels = std::vector<std::vector<Pixel>>;

Pixels pixelsOf(const Picture& p) {
  Pixels out(static_cast<std::size_t>(p.height()));
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) out[y].push_back(p.at(x, y));
  return out;
}

struct DecodeCase {
  const char* name;
  BmpFields fields;
  Pixels expected;
};

// Palette positions 0 to 3 are R, G, B and O, so the stored indexes 3, 2, 1 read as O, B, G.
const std::vector<std::uint32_t> fourColors = {0xFF0000, 0x00FF00, 0x0000FF, 0x808000};

TEST(BmpDecode, EachDepthGivesTheKnownPixels) {
  // With a positive height the first stored row is the bottom one, so the expected rows appear in
  // reverse order of the bytes. Colours are stored blue first: 0, 0, 0xFF is red. Rows are filled
  // up to a multiple of 4 bytes, 3 pixels of 24 bits taking 9 + 3. In most cases the padding is
  // not zero, so reading it as pixels would show.
  const DecodeCase cases[] = {
      {"24 bits, bottom-up, 3 bytes of row padding",
       {3, 2, 24, 0, 0, 40, {}, {0,    0,    0xFF, 0, 0xFF, 0, 0xFF, 0,    0,    0xEE, 0xEE, 0xEE,
                                 0xFF, 0xFF, 0xFF, 0, 0,    0, 0,    0x80, 0x80, 0xEE, 0xEE, 0xEE}},
       {{W, K, O}, {R, G, B}}},
      {"24 bits, top-down",
       {3, -2, 24, 0, 0, 40, {}, {0,    0,    0xFF, 0, 0xFF, 0, 0xFF, 0,    0,    0, 0, 0,
                                  0xFF, 0xFF, 0xFF, 0, 0,    0, 0,    0x80, 0x80, 0, 0, 0}},
       {{R, G, B}, {W, K, O}}},
      {"8 bits, four colours used",
       {3, 2, 8, 0, 4, 40, fourColors, {3, 2, 1, 0x55, 0, 1, 2, 0x55}},
       {{R, G, B}, {O, B, G}}},
      {"4 bits, high nibble first",
       {3, 2, 4, 0, 4, 40, fourColors, {0x01, 0x20, 0, 0, 0x33, 0x10, 0, 0}},
       {{O, O, G}, {R, G, B}}},
      {"1 bit, ten pixels need two bytes and two of padding, colours used 0 means 2",
       {10,
        2,
        1,
        0,
        0,
        40,
        {0x000000, 0xFFFFFF},
        {0b10000000, 0b01000000, 0xAA, 0xAA, 0b01111111, 0b10000000, 0xAA, 0xAA}},
       {{K, W, W, W, W, W, W, W, W, K}, {W, K, K, K, K, K, K, K, K, W}}},
      {"108-byte info header", {1, 1, 24, 0, 0, 108, {}, {0xFF, 0, 0, 0}}, {{B}}},
  };
  for (const auto& c : cases) {
    Picture picture;
    ASSERT_EQ(decodeBmp(bmpBytes(c.fields), picture), BmpError::None) << c.name;
    EXPECT_EQ(pixelsOf(picture), c.expected) << c.name;
  }
}

// A good file for the error cases to spoil. Ten pixels of one bit need 2 bytes, padded to 4, so
// two rows make 8.
BmpFields validMono() { return {10, 2, 1, 0, 2, 40, {0x000000, 0xFFFFFF}, {0x80, 0x40, 0, 0, 0x7F, 0x80, 0, 0}}; }

TEST(BmpDecode, MalformedInputGivesAClearError) {
  // Applies one change to a fresh copy of the good file and returns its bytes, so the cases cannot
  // affect each other.
  const auto with = [](auto change) {
    BmpFields f = validMono();
    change(f);
    return bmpBytes(f);
  };
  std::vector<std::uint8_t> notBmp = bmpBytes(validMono());
  notBmp[1] = 'X';
  std::vector<std::uint8_t> pixelsPastEnd = bmpBytes(validMono());
  // Bytes 10 to 13 hold the pixel offset, low byte first. It was 14 + 40 + 8 = 62 and becomes
  // 0x7F0000F0, far past the end of the file.
  pixelsPastEnd[10] = 0xF0;
  pixelsPastEnd[13] = 0x7F;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    BmpError expected;
  } cases[] = {
      {"empty", {}, BmpError::Truncated},
      {"no signature", notBmp, BmpError::NotBmp},
      {"core header", with([](BmpFields& f) { f.infoSize = 12; }), BmpError::UnsupportedHeader},
      {"16 bits", with([](BmpFields& f) { f.bits = 16; }), BmpError::UnsupportedDepth},
      {"32 bits", with([](BmpFields& f) { f.bits = 32; }), BmpError::UnsupportedDepth},
      {"zero bits", with([](BmpFields& f) { f.bits = 0; }), BmpError::UnsupportedDepth},
      {"RLE", with([](BmpFields& f) { f.compression = 1; }), BmpError::UnsupportedCompression},
      {"zero width", with([](BmpFields& f) { f.width = 0; }), BmpError::BadDimensions},
      {"negative width", with([](BmpFields& f) { f.width = -10; }), BmpError::BadDimensions},
      {"zero height", with([](BmpFields& f) { f.height = 0; }), BmpError::BadDimensions},
      {"most negative height", with([](BmpFields& f) { f.height = INT32_MIN; }), BmpError::BadDimensions},
      {"huge", with([](BmpFields& f) {
         // That is 10,000,000,000 pixels, more than 32 bits can count; the size must be refused
         // before the missing rows are noticed.
         f.width = 100000;
         f.height = 100000;
       }),
       BmpError::BadDimensions},
      {"palette larger than depth", with([](BmpFields& f) {
         // One bit can address two colours. The third entry is really added, so the count itself
         // is the only thing wrong.
         f.colorsUsed = 3;
         f.palette.push_back(0);
       }),
       BmpError::BadPalette},
      {"palette past the end", with([](BmpFields& f) {
         // Without palette and pixels the file ends after its 54 header bytes, where the two
         // promised colours should begin.
         f.colorsUsed = 2;
         f.palette.clear();
         f.pixels.clear();
       }),
       BmpError::Truncated},
      {"pixel index past the palette", with([](BmpFields& f) {
         // Index 1 is within the two palette entries, index 5 is not.
         f.bits = 8;
         f.width = 2;
         f.height = 1;
         f.pixels = {1, 5, 0, 0};
       }),
       BmpError::BadPalette},
      {"rows missing", with([](BmpFields& f) { f.height = 3; }), BmpError::Truncated},
      {"pixel offset past the end", pixelsPastEnd, BmpError::Truncated},
  };
  for (const auto& c : cases) {
    // Starts with one pixel, so the check below proves that a failure empties the picture rather
    // than leaving it untouched.
    Picture picture(1, 1);
    EXPECT_EQ(decodeBmp(c.bytes, picture), c.expected) << c.name;
    EXPECT_TRUE(picture.empty()) << c.name;
  }
}

TEST(BmpDecode, EveryTruncationIsAnErrorNeverARead) {
  for (const BmpFields& f : {validMono(), BmpFields{3, -2, 24, 0, 0, 40, {}, std::vector<std::uint8_t>(24, 7)}}) {
    const std::vector<std::uint8_t> whole = bmpBytes(f);
    // The loop stops one byte short of the whole file. Both files end in row padding, so even a
    // file that lacks only padding must be refused.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so a read past it is caught by the sanitizer.
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      Picture picture;
      EXPECT_NE(decodeBmp(cut, picture), BmpError::None) << n << " of " << whole.size();
    }
  }
}

// Damaged headers, palettes and offsets: the decoder answers, whatever it answers.
TEST(BmpDecode, CorruptedBytesNeverCrash) {
  const std::vector<std::uint8_t> whole = bmpBytes({3, 2, 8, 0, 4, 40, fourColors, {3, 2, 1, 0, 0, 1, 2, 0}});
  // A fixed seed makes every run damage the same bytes, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = whole;
    // Up to three bytes change per round. Offsets start at 2 to keep the signature, without which
    // the decoder would stop at once. The new value comes from the top byte of the generator,
    // since its low bits repeat after short periods.
    for (int k = 0; k < 3; ++k) bytes[2 + next() % (bytes.size() - 2)] = static_cast<std::uint8_t>(next() >> 24);
    Picture picture;
    const BmpError e = decodeBmp(bytes, picture);
    // Damage may still leave a valid file, so no particular result is expected, only that success
    // and a non-empty picture go together.
    EXPECT_EQ(e == BmpError::None, !picture.empty());
  }
}

}  // namespace
}  // namespace dm::gfx
