#include <algorithm>
#include <cstring>

#include "platform/gfx/canvas.h"

namespace dm::gfx {

void Canvas::drawPicture(Point at, const Picture& picture) {
  drawPicture(at, picture, picture.bounds());
}

void Canvas::drawPicture(Point at, const Picture& picture, const Rect& source) {
  const Rect src = source.intersected(picture.bounds());
  if (src.empty()) return;
  // Place the (possibly trimmed) source where it would have stood untrimmed.
  const Rect dest = Rect::sized(at.x + origin_.x + (src.left - source.left),
                                at.y + origin_.y + (src.top - source.top), src.width(), src.height());
  const Rect vis = dest.intersected(clip_);
  for (int y = vis.top; y < vis.bottom; ++y) {
    const Pixel* from = picture.rowData(src.top + (y - dest.top)) + src.left + (vis.left - dest.left);
    std::memcpy(row(y) + vis.left, from, sizeof(Pixel) * static_cast<std::size_t>(vis.width()));
  }
}

void Canvas::drawTransparent(Point at, const Picture& picture, const Rect& source, TColor key) {
  const Rect src = source.intersected(picture.bounds());
  const auto keyPixel = toPixel(key);
  if (src.empty()) return;
  if (!keyPixel) return drawPicture(at, picture, source);
  const Rect dest = Rect::sized(at.x + origin_.x + (src.left - source.left),
                                at.y + origin_.y + (src.top - source.top), src.width(), src.height());
  const Rect vis = dest.intersected(clip_);
  for (int y = vis.top; y < vis.bottom; ++y) {
    const Pixel* from = picture.rowData(src.top + (y - dest.top)) + src.left + (vis.left - dest.left);
    Pixel* to = row(y) + vis.left;
    for (int i = 0; i < vis.width(); ++i)
      if ((from[i] & 0xFFFFFF) != (*keyPixel & 0xFFFFFF)) to[i] = from[i];
  }
}

void Canvas::stretchPicture(const Rect& dest, const Picture& picture) {
  if (picture.empty() || dest.empty()) return;
  const Rect d = toSurface(dest);
  const Rect vis = d.intersected(clip_);
  if (vis.empty()) return;
  const auto w = static_cast<long long>(d.width()), h = static_cast<long long>(d.height());
  std::vector<int> column(static_cast<std::size_t>(vis.width()));
  // Sample the source at each destination pixel's centre.
  for (int x = vis.left; x < vis.right; ++x)
    column[static_cast<std::size_t>(x - vis.left)] =
        static_cast<int>(((2LL * (x - d.left) + 1) * picture.width()) / (2 * w));
  for (int y = vis.top; y < vis.bottom; ++y) {
    const int sy = static_cast<int>(((2LL * (y - d.top) + 1) * picture.height()) / (2 * h));
    const Pixel* from = picture.rowData(sy);
    Pixel* to = row(y) + vis.left;
    for (std::size_t i = 0; i < column.size(); ++i) to[i] = from[column[i]];
  }
}

}  // namespace dm::gfx
