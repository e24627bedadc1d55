#pragma once

#include <algorithm>
#include <vector>

#include "platform/gfx/geometry.h"

namespace dm::ui {

// Rectangles cover left..right-1 x top..bottom-1, as the drawing layer's do.
using Rect = gfx::Rect;

// The smallest rectangle holding both; an empty operand adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Adds to `out` the parts of `a` that `b` does not cover: at most four bands.
inline void subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  const Rect overlap = a.intersected(b);
  if (overlap.empty()) {
    out.push_back(a);
    return;
  }
  const Rect bands[4] = {{a.left, a.top, a.right, overlap.top},
                         {a.left, overlap.bottom, a.right, a.bottom},
                         {a.left, overlap.top, overlap.left, overlap.bottom},
                         {overlap.right, overlap.top, a.right, overlap.bottom}};
  for (const Rect& band : bands)
    if (!band.empty()) out.push_back(band);
}

}  // namespace dm::ui
