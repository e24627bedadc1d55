/*
 * Copies pixels from pictures and other canvases onto the surface. The natural-size calls describe
 * their pixels as a Source and share blit, which trims the request to the source and then to the
 * clip. stretchPicture works on its own, choosing a source pixel for each visible destination
 * pixel.
 */
#include <algorithm>
#include <cstring>

#include "platform/gfx/canvas.h"
#include "platform/gfx/pixel_rows.h"

namespace dm::gfx {

void Canvas::drawPicture(Point at, const Picture& picture) { drawPicture(at, picture, picture.bounds()); }

void Canvas::drawPicture(Point at, const Picture& picture, const Rect& source) {
  blit(at, {picture.data(), picture.width(), picture.height(), picture.width()}, source, std::nullopt);
}

void Canvas::drawCanvas(Point at, const Canvas& source, const Rect& sourceRect) {
  blit(at, {source.pixels(), source.width(), source.height(), source.stride()}, sourceRect, std::nullopt);
}

// If key does not resolve to a pixel, blit receives no key and copies everything.
void Canvas::drawTransparent(Point at, const Picture& picture, const Rect& source, TColor key) {
  blit(at, {picture.data(), picture.width(), picture.height(), picture.width()}, source, toPixel(key));
}

void Canvas::blit(Point at, const Source& from, const Rect& source, std::optional<Pixel> key) {
  // Requests may reach past the source. Asking for left = -3 at surface x = 10 trims src.left to 0
  // and moves dest.left to 13.
  const Rect src = source.intersected({0, 0, from.width, from.height});
  if (src.empty()) return;
  // Place the (possibly trimmed) source where it would have stood untrimmed.
  const Rect dest = Rect::sized(at.x + origin_.x + (src.left - source.left), at.y + origin_.y + (src.top - source.top),
                                src.width(), src.height());
  const Rect vis = dest.intersected(clip_);
  if (vis.empty()) return;
  const auto n = static_cast<std::size_t>(vis.width());
  // Maps a surface row back to its source row, starting at the first visible column. It holds only
  // for rows within vis.
  auto sourceRow = [&](int y) {
    return from.pixels + static_cast<std::ptrdiff_t>(src.top + (y - dest.top)) * from.stride + src.left +
           (vis.left - dest.left);
  };
  if (!key) {
    detail::copyRows(row(vis.top) + vis.left, stride_, sourceRow(vis.top), from.stride, n, vis.height());
    return;
  }
  for (int y = vis.top; y < vis.bottom; ++y) {
    const Pixel* in = sourceRow(y);
    Pixel* out = row(y) + vis.left;
    // The top byte is masked out, so only the colour channels decide whether a pixel matches the
    // key.
    for (std::size_t i = 0; i < n; ++i)
      if ((in[i] & 0xFFFFFF) != (*key & 0xFFFFFF)) out[i] = in[i];
  }
}

void Canvas::stretchPicture(const Rect& dest, const Picture& picture) {
  if (picture.empty() || dest.empty()) return;
  const Rect d = toSurface(dest);
  const Rect vis = d.intersected(clip_);
  if (vis.empty()) return;
  const auto w = static_cast<long long>(d.width()), h = static_cast<long long>(d.height());
  // The column choice is the same for every row, so it is worked out once. Positions count from
  // d.left, not vis.left, so clipping does not change which pixels are picked. Widening 2 columns
  // to 4 picks 0, 0, 1, 1; the result stays below the picture's width because 2 * (x - d.left) + 1
  // is less than 2 * w.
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
