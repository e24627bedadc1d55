#include "platform/gfx/pixel_rows.h"

#include <cstring>

namespace dm::gfx::detail {

// The compiler vectorises these loops; built once per instruction set and
// chosen when the library loads, so they keep pace with the C library's
// memcpy on the same machine without asking more of the CPU than it has.
#if defined(__GNUC__) && defined(__x86_64__)
#define DM_PIXEL_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define DM_PIXEL_LOOP
#endif

namespace {

// Fixed-size copies the compiler turns into vector moves of the clone's width.
DM_PIXEL_LOOP void copyShortRows(Pixel* to, std::ptrdiff_t toStride, const Pixel* from, std::ptrdiff_t fromStride,
                                 std::size_t width, int rows) {
  for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
    std::size_t i = 0;
    for (; i + 16 <= width; i += 16) __builtin_memcpy(to + i, from + i, 16 * sizeof(Pixel));
    if (i + 8 <= width) {
      __builtin_memcpy(to + i, from + i, 8 * sizeof(Pixel));
      i += 8;
    }
    if (i + 4 <= width) {
      __builtin_memcpy(to + i, from + i, 4 * sizeof(Pixel));
      i += 4;
    }
    for (; i < width; ++i) to[i] = from[i];
  }
}

}  // namespace

void copyRows(Pixel* to, std::ptrdiff_t toStride, const Pixel* from, std::ptrdiff_t fromStride, std::size_t width,
              int rows) {
  constexpr std::size_t kShort = 256;
  const auto w = static_cast<std::ptrdiff_t>(width);
  if (rows <= 0 || width == 0) return;
  if (w == toStride && w == fromStride) {
    std::memcpy(to, from, width * static_cast<std::size_t>(rows) * sizeof(Pixel));
  } else if (width < kShort) {
    copyShortRows(to, toStride, from, fromStride, width, rows);
  } else {
    for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) std::memcpy(to, from, width * sizeof(Pixel));
  }
}

DM_PIXEL_LOOP void fillRows(Pixel* first, std::ptrdiff_t stride, std::size_t width, int rows, Pixel p) {
  for (int y = 0; y < rows; ++y, first += stride)
    for (std::size_t i = 0; i < width; ++i) first[i] = p;
}

}  // namespace dm::gfx::detail
