/*
 * Tries fixed spots around the game for the full window, then for the strip, and takes the first
 * that lies wholly on the screen.
 */
#include "terminal/placement.h"

namespace dm::term {

namespace {

constexpr int kSideGap = 8;

// Only the top needs the frame allowance: at screen.top 0, a client area must start at 40 or
// lower.
bool fits(const ui::Rect& screen, const ui::Rect& r) {
  return r.left >= screen.left && r.right <= screen.right && r.top - kFrameAllowance >= screen.top &&
         r.bottom <= screen.bottom;
}

// The spots beside the game, best first, for a window of `size`; empty when none fits.
ui::Rect firstFit(const ui::Rect& screen, const ui::Rect& game, const ui::Rect& size) {
  const int w = size.width(), h = size.height();
  // A game at 100, 640 wide, puts a 300 wide window at 100 + 170 = 270; a wider window stops at
  // the screen's left edge.
  const int centredLeft = std::max(screen.left, game.left + (game.width() - w) / 2);
  const ui::Rect spots[] = {
      ui::Rect::sized(centredLeft, game.bottom + kFrameAllowance, w, h),
      ui::Rect::sized(centredLeft, game.top - kFrameAllowance - h, w, h),
      ui::Rect::sized(game.right + kSideGap, game.top, w, h),
      ui::Rect::sized(game.left - kSideGap - w, game.top, w, h),
  };
  for (const ui::Rect& r : spots)
    if (fits(screen, r)) return r;
  // The empty rectangle tells placeAside that no spot fits.
  return {};
}

}  // namespace

Placement placeAside(const ui::Rect& screen, const ui::Rect& game, const ui::Rect& full, const ui::Rect& strip) {
  if (ui::Rect r = firstFit(screen, game, full); !r.empty()) return {Layout::Full, r};
  if (ui::Rect r = firstFit(screen, game, strip); !r.empty()) return {Layout::Strip, r};
  return {Layout::Hidden, {}};
}

}  // namespace dm::term
