/*
 * Computes one box or nullopt per entry of widths, in the same order, so callers can pair results
 * with lines by index.
 */
#include "dealdesk/controls/lamp_text_layout.h"

namespace dm {
namespace {

constexpr int kMargin = 3;  // mx and my

}  // namespace

std::vector<std::optional<gfx::Rect>> lampLineBoxes(int W, int H, int d, int L, const std::vector<int>& widths,
                                                    TAlignStyle align) {
  std::vector<std::optional<gfx::Rect>> boxes;
  int B = static_cast<int>(widths.size()) * L;
  // Capping the block keeps the first line on the face when there are too many.
  if (B > H - 2 * kMargin - d) B = H - 2 * kMargin - d;
  int y = (H - B) / 2 + d;
  for (int textWidth : widths) {
    const int a = W - 2 * kMargin - d;
    const int tw = textWidth <= a ? textWidth - d : a;
    int x = 0;
    if (align == TAlignStyle::Center) x = (a - tw) / 2;
    if (align == TAlignStyle::AlignRight) x = a - tw;
    x += d;
    int h = L;
    // With H 64, L 17, d 0 and five lines, y starts at 3; the fourth line is cut to 4 pixels and
    // the fifth gets nullopt.
    if (y + h + d + kMargin - 1 > H - kMargin) h = H - 2 * kMargin - y - d;
    if (h > 0) {
      const int X = x + kMargin + d, Y = y + kMargin + d;
      boxes.emplace_back(gfx::Rect{X, Y, X + tw - 1, Y + h - 1});
    } else {
      boxes.emplace_back(std::nullopt);
    }
    y += L;
  }
  return boxes;
}

}  // namespace dm
