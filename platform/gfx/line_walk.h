#pragma once

#include <cstdlib>

namespace dm::gfx {

// Calls plot(x, y) for each pixel of the line from (x0, y0) to (x1, y1), in
// order (Bresenham): the start included, the end left out, so the segments of a
// polyline meet without drawing a joint twice.
template <typename Plot>
void walkLine(int x0, int y0, int x1, int y1, Plot&& plot) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    plot(x0, y0);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace dm::gfx
