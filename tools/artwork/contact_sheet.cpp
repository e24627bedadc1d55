/*
 * Lays the pictures out on a grid in which cells share one width and one height, taken from the
 * largest scaled picture and the widest name, so that columns and labels line up. It measures
 * first and draws second, because the sheet needs its final size before a canvas can work on it.
 */
#include "tools/artwork/contact_sheet.h"

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/gfx/font.h"

namespace dm::tools {
namespace {

constexpr int kGap = 8;
constexpr int kLabel = 16;

}  // namespace

gfx::Picture contactSheet(const std::vector<Artwork>& pictures, int scale, int perRow) {
  int cellW = 0, cellH = 0;
  for (const auto& a : pictures) {
    cellW = std::max(cellW, a.picture.width() * scale);
    cellH = std::max(cellH, a.picture.height() * scale);
  }
  gfx::Font label;
  label.height = 10;
  label.color = gfx::clBlack;
  for (const auto& a : pictures) cellW = std::max(cellW, label.textWidth(a.name));
  const int count = static_cast<int>(pictures.size());
  // Rounds up so that a part-filled last row still gets its space: 62 pictures at 13 per row give
  // 74 / 13 = 5. perRow must be at least 1.
  const int rows = (count + perRow - 1) / perRow;
  const int w = kGap + perRow * (cellW + kGap), h = kGap + rows * (cellH + kLabel + kGap);
  gfx::Picture sheet(w, h, gfx::clSilver);
  gfx::Canvas canvas(sheet);
  for (int i = 0; i < count; ++i) {
    const auto& a = pictures[static_cast<std::size_t>(i)];
    const int x = kGap + (i % perRow) * (cellW + kGap), y = kGap + (i / perRow) * (cellH + kLabel + kGap);
    canvas.stretchPicture(gfx::Rect::sized(x, y, a.picture.width() * scale, a.picture.height() * scale), a.picture);
    // The label hangs from the cell's bottom, not the picture's, so the names in a row stay level
    // whatever the picture heights.
    canvas.textOut({x, y + cellH + 2}, a.name, label);
  }
  return sheet;
}

}  // namespace dm::tools
