#include "terminal/display_scale.h"

#include <algorithm>
#include <cmath>

#include "terminal/placement.h"

namespace dm::term {

namespace {

// The game window's client area, which the chosen scale must keep on the screen.
constexpr int kGameWidth = 492;
constexpr int kGameHeight = 351;

}  // namespace

int chooseScale(int setting, std::optional<double> dpi, int screenWidth, int screenHeight) {
  if (setting > 0) return std::min(setting, kMaxScale);
  int scale = dpi ? std::clamp(static_cast<int>(std::lround(*dpi / 96.0)), 1, kMaxScale) : 1;
  while (scale > 1 && (kGameWidth * scale > screenWidth || (kGameHeight + kFrameAllowance) * scale > screenHeight)) {
    --scale;
  }
  return scale;
}

}  // namespace dm::term
