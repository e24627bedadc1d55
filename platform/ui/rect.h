#pragma once

#include "platform/gfx/geometry.h"

namespace dm::ui {

// Rectangles cover left..right-1 x top..bottom-1, as the drawing layer's do.
using Rect = gfx::Rect;

// The smallest rectangle holding both; an empty operand adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace dm::ui
