#include "platform/gfx/pixel_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace dm::gfx::detail {
namespace {

// The blend as it reads on paper, one channel at a time.
unsigned channelBlend(unsigned under, unsigned ink, unsigned a) { return (ink * a + under * (255 - a) + 127) / 255; }

// Every coverage over every pair of channel values, each channel of the pixel
// taking a different value so a carry between lanes would show.
TEST(PixelRows, BlendRoundsEveryChannelAsTheFormulaSays) {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned u = 0; u < 256; ++u)
      for (unsigned i = 0; i < 256; ++i) {
        const Pixel under = pixelOf(u, 255 - u, u ^ 0x5A), ink = pixelOf(i, i ^ 0xA5, 255 - i);
        const Pixel want =
            pixelOf(channelBlend(u, i, a), channelBlend(255 - u, i ^ 0xA5, a), channelBlend(u ^ 0x5A, 255 - i, a));
        const Pixel got = blend(under, channelLanes(ink), a);
        if (got != want) {
          ADD_FAILURE() << "a=" << a << " under=" << u << " ink=" << i << std::hex << " got " << got << " want "
                        << want;
          return;
        }
      }
}

TEST(PixelRows, FillWritesTheRowsAndNothingBeside) {
  const struct {
    std::size_t width;
    int rows;
  } cases[] = {{0, 3}, {1, 1}, {7, 2}, {71, 96}, {492, 3}, {33, 0}};
  constexpr int stride = 500;
  constexpr Pixel ink = 0xFF000000u, paper = 0xFF123456u;
  for (const auto& c : cases) {
    std::vector<Pixel> surface(static_cast<std::size_t>(stride) * 100, paper);
    fillRows(surface.data() + stride + 3, stride, c.width, c.rows, ink);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < stride; ++x) {
        const bool inside = y >= 1 && y < 1 + c.rows && x >= 3 && x < 3 + static_cast<int>(c.width);
        ASSERT_EQ(surface[static_cast<std::size_t>(y) * stride + x], inside ? ink : paper)
            << "width " << c.width << " rows " << c.rows << " at " << x << "," << y;
      }
  }
}

// Every width around the vector sizes, the short/long switch and rows that lie
// end to end: each source pixel lands once in its place, nothing beside it moves.
TEST(PixelRows, CopyMovesEachRowWholeAndNothingBeside) {
  const struct {
    std::size_t width;
    std::ptrdiff_t toStride, fromStride;
    int rows;
  } cases[] = {{0, 500, 300, 4},   {1, 500, 300, 3},   {3, 500, 71, 5},    {4, 500, 71, 5},    {7, 500, 71, 2},
               {8, 500, 8, 3},     {15, 500, 300, 2},  {16, 16, 16, 4},    {17, 500, 17, 3},   {71, 492, 71, 96},
               {255, 500, 300, 3}, {256, 500, 300, 3}, {300, 300, 300, 5}, {300, 500, 300, 2}, {40, 500, 300, 0}};
  constexpr Pixel paper = 0xFF123456u;
  for (const auto& c : cases) {
    std::vector<Pixel> from(static_cast<std::size_t>(c.fromStride) * 100),
        to(static_cast<std::size_t>(c.toStride) * 100, paper);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0xFF000000u | static_cast<Pixel>(i * 2654435761u >> 8);
    copyRows(to.data() + c.toStride, c.toStride, from.data() + 2 * c.fromStride, c.fromStride, c.width, c.rows);
    for (int y = 0; y < 100; ++y)
      for (std::ptrdiff_t x = 0; x < c.toStride; ++x) {
        const bool inside = y >= 1 && y < 1 + c.rows && x < static_cast<std::ptrdiff_t>(c.width);
        const Pixel want = inside ? from[static_cast<std::size_t>((y + 1) * c.fromStride + x)] : paper;
        ASSERT_EQ(to[static_cast<std::size_t>(y * c.toStride + x)], want)
            << "width " << c.width << " rows " << c.rows << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace dm::gfx::detail
