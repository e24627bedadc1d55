#include "platform/ui/progress_bar.h"

#include <algorithm>

#include "platform/ui/draw.h"

namespace dm::ui {

ProgressBar::ProgressBar() { setBounds(0, 0, 150, 16); }

void ProgressBar::setRange(std::int64_t min, std::int64_t max) {
  max = std::max(max, min);
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  invalidate();
}

void ProgressBar::setPosition(std::int64_t position) { change(position_, position); }

int ProgressBar::filledWidth() const {
  const int inner = std::max(width() - 4, 0);
  if (max_ == min_) return 0;
  const std::int64_t p = std::clamp(position_, min_, max_) - min_;
  // Long double keeps byte counts of large downloads from overflowing the product.
  return static_cast<int>(static_cast<long double>(p) * inner / static_cast<long double>(max_ - min_));
}

// Blocks of two-thirds of the bar's height with one-pixel gaps, the classic look.
void ProgressBar::paint(gfx::Canvas& canvas) {
  const Rect r = clientRect();
  canvas.fillRect(r, gfx::clBtnFace);
  draw::edge(canvas, r, gfx::clBtnShadow, gfx::clBtnHighlight);
  const Rect inner{2, 2, width() - 2, height() - 2};
  const int filled = filledWidth();
  const int block = std::max(inner.height() * 2 / 3, 2);
  gfx::CanvasSaver saver(canvas);
  canvas.clipTo({inner.left, inner.top, inner.left + filled, inner.bottom});
  for (int x = inner.left; x < inner.left + filled; x += block + 2)
    canvas.fillRect({x, inner.top, x + block, inner.bottom}, gfx::clHighlight);
}

}  // namespace dm::ui
