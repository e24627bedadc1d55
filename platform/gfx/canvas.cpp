/*
 * Implements the canvas state and its shape drawing. Public calls take coordinates relative to the
 * origin, resolve the colour, shift to surface coordinates and end in fillSurface or plot, which
 * apply the clip before any pixel is written. That is enough to protect the buffer because the
 * clip starts as the whole surface and clipTo can only shrink it. save and restore keep origin and
 * clip together on a stack, so a wider clip comes back only through restore.
 */
#include "platform/gfx/canvas.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/gfx/line_walk.h"
#include "platform/gfx/pixel_rows.h"

namespace dm::gfx {

// Negative sizes count as zero. own_ is declared before pixels_, so the buffer exists by the time
// its address is taken.
Canvas::Canvas(int width, int height)
    : own_(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), pixelOf(0, 0, 0)),
      pixels_(own_.data()),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(width_),
      clip_{0, 0, width_, height_} {}

// Null pixels give a surface of size zero, whose empty clip keeps later drawing from reaching the
// pointer.
Canvas::Canvas(Pixel* pixels, int width, int height, int stride)
    : pixels_(pixels),
      width_(pixels ? std::max(width, 0) : 0),
      height_(pixels ? std::max(height, 0) : 0),
      stride_(stride),
      clip_{0, 0, width_, height_} {}

Canvas::Canvas(Picture& picture) : Canvas(picture.data(), picture.width(), picture.height(), picture.width()) {}

// Moving the vector hands over its heap block, so pixels_ stays valid for an owning canvas. The
// source is left with no pixels and an empty clip.
Canvas::Canvas(Canvas&& o) noexcept
    : own_(std::move(o.own_)),
      pixels_(std::exchange(o.pixels_, nullptr)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)),
      stride_(std::exchange(o.stride_, 0)),
      origin_(std::exchange(o.origin_, {})),
      clip_(std::exchange(o.clip_, {})),
      stack_(std::move(o.stack_)) {}

Canvas& Canvas::operator=(Canvas&& o) noexcept {
  if (this != &o) {
    own_ = std::move(o.own_);
    pixels_ = std::exchange(o.pixels_, nullptr);
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
    stride_ = std::exchange(o.stride_, 0);
    origin_ = std::exchange(o.origin_, {});
    clip_ = std::exchange(o.clip_, {});
    stack_ = std::move(o.stack_);
  }
  return *this;
}

Canvas::~Canvas() = default;

Picture Canvas::toPicture() const {
  Picture out(width_, height_);
  // Goes row by row because a view's stride may differ from its width, while the picture's rows
  // are contiguous.
  for (int y = 0; y < height_; ++y)
    std::copy(row(y), row(y) + width_, out.data() + static_cast<std::size_t>(y) * width_);
  return out;
}

void Canvas::save() { stack_.push_back({origin_, clip_}); }

void Canvas::restore() {
  assert(!stack_.empty() && "Canvas::restore without save");
  // With asserts compiled out, an unmatched restore leaves origin and clip unchanged.
  if (stack_.empty()) return;
  origin_ = stack_.back().origin;
  clip_ = stack_.back().clip;
  stack_.pop_back();
}

void Canvas::checkBalanced() const { assert(stack_.empty() && "a paint left the canvas state stack non-empty"); }

void Canvas::translate(int dx, int dy) {
  origin_.x += dx;
  origin_.y += dy;
}

void Canvas::clipTo(const Rect& r) { clip_ = clip_.intersected(toSurface(r)); }

void Canvas::fillSurface(const Rect& surfaceRect, Pixel p) {
  const Rect r = surfaceRect.intersected(clip_);
  if (r.empty()) return;
  detail::fillRows(row(r.top) + r.left, stride_, static_cast<std::size_t>(r.width()), r.height(), p);
}

void Canvas::plot(int sx, int sy, Pixel p) {
  if (clip_.contains({sx, sy})) row(sy)[sx] = p;
}

void Canvas::fillRect(const Rect& r, TColor color) {
  if (auto p = toPixel(color)) fillSurface(toSurface(r), *p);
}

void Canvas::frameRect(const Rect& r, TColor outline) {
  auto p = toPixel(outline);
  if (!p || r.empty()) return;
  const Rect s = toSurface(r);
  // The four strips share the corner pixels, which simply get the same value twice.
  fillSurface({s.left, s.top, s.right, s.top + 1}, *p);
  fillSurface({s.left, s.bottom - 1, s.right, s.bottom}, *p);
  fillSurface({s.left, s.top, s.left + 1, s.bottom}, *p);
  fillSurface({s.right - 1, s.top, s.right, s.bottom}, *p);
}

void Canvas::drawRect(const Rect& r, TColor outline, TColor fill) {
  if (r.empty()) return;
  // The inside is inset by one pixel so that with clNone as outline the border pixels keep what
  // they had.
  fillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, fill);
  frameRect(r, outline);
}

void Canvas::line(Point p, Point q, TColor color) {
  auto px = toPixel(color);
  if (!px || p == q) return;
  int x = p.x + origin_.x, y = p.y + origin_.y;
  const int x1 = q.x + origin_.x, y1 = q.y + origin_.y;
  // Straight runs go through the clipped fill, so far-off bevel rings of a huge
  // panel cost nothing per pixel; so does any line whose box misses the clip.
  if (y == y1) return fillSurface(x < x1 ? Rect{x, y, x1, y + 1} : Rect{x1 + 1, y, x + 1, y + 1}, *px);
  // The end point stays out in both directions. Going up from y = 5 to y1 = 2, the rectangle spans
  // 3 to 6 and so covers rows 5, 4 and 3.
  if (x == x1) return fillSurface(y < y1 ? Rect{x, y, x + 1, y1} : Rect{x, y1 + 1, x + 1, y + 1}, *px);
  if (Rect{std::min(x, x1), std::min(y, y1), std::max(x, x1) + 1, std::max(y, y1) + 1}.intersected(clip_).empty())
    return;
  // plot tests each pixel against the clip, so a slanted line that is partly visible keeps the
  // same steps as an unclipped one.
  walkLine(x, y, x1, y1, [&](int at, int row) { plot(at, row, *px); });
}

void Canvas::polyline(std::span<const Point> points, TColor color) {
  if (points.size() < 2) return;
  // A polyline wholly outside the clip (a panel's bevel beside a repainted card)
  // costs one box test instead of a clipped line per segment.
  Rect box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
  // The box is half-open, hence the + 1 on the right and bottom; without it a horizontal or
  // vertical run would have an empty box and be skipped.
  for (const Point& p : points)
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1),
           std::max(box.bottom, p.y + 1)};
  if (toSurface(box).intersected(clip_).empty()) return;
  for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i], color);
}

namespace {

// Horizontal inset of a rounded corner's edge in row `dy` of a corner of
// half-height b and half-width a (dy counted from the corner's outer row).
int cornerInset(int dy, int a, int b) {
  // Rows from b on lie below the corner and are not inset. For a = b = 4 the insets of rows 0 to 3
  // are 2, 1, 0, 0: in row 0, t is 0.875, w about 1.94, and 4 - 1.94 + 0.5 is cut to 2.
  if (a <= 0 || b <= 0 || dy >= b) return 0;
  // Distance of the row centre from the ellipse centre, in units of b.
  const double t = (b - dy - 0.5) / b;
  const double w = a * std::sqrt(std::max(0.0, 1.0 - t * t));
  return static_cast<int>(a - w + 0.5);
}

}  // namespace

void Canvas::roundRect(const Rect& r, int ellipseWidth, int ellipseHeight, TColor outline, TColor fill) {
  if (r.empty()) return;
  // The ellipse is limited to the rectangle, so opposite corners cannot overlap; a and b are its
  // half axes.
  const int a = std::min(ellipseWidth, r.width()) / 2, b = std::min(ellipseHeight, r.height()) / 2;
  const auto out = toPixel(outline), in = toPixel(fill);
  const Rect s = toSurface(r);
  const int h = s.height();
  // Measuring from the nearer end mirrors the top corners to the bottom: with h = 10, row 9 gets
  // the inset of row 0.
  auto insetAt = [&](int i) { return cornerInset(std::min(i, h - 1 - i), a, b); };
  // Only rows inside the clip are visited, yet i still counts from the shape's own top, so the
  // curve does not shift with the clip.
  const int firstRow = std::max(0, clip_.top - s.top), endRow = std::min(h, clip_.bottom - s.top);
  for (int i = firstRow; i < endRow; ++i) {
    const int inset = insetAt(i);
    const int y = s.top + i, l = s.left + inset, rr = s.right - inset;
    if (l >= rr) continue;
    if (in) fillSurface({l, y, rr, y + 1}, *in);
    if (!out) continue;
    const bool edgeRow = i == 0 || i == h - 1;
    if (edgeRow) {
      fillSurface({l, y, rr, y + 1}, *out);
      continue;
    }
    // The outline joins this row to its neighbours, so steep corner parts stay closed.
    const int neighbour = std::max(insetAt(i - 1), insetAt(i + 1));
    // With an inset of 1 and a neighbour at 4, span is 3: the left side covers offsets 1 to 3 and
    // meets the neighbour's start at 4. Edge rows have already been dealt with, so i - 1 and i + 1
    // are valid rows.
    const int span = std::max(1, neighbour - inset);
    // Both sides are cut to the row, since in a narrow shape the span could be wider than the row.
    fillSurface({l, y, std::min(rr, l + span), y + 1}, *out);
    fillSurface({std::max(l, rr - span), y, rr, y + 1}, *out);
  }
}

TColor Canvas::pixel(int x, int y) const {
  const int sx = x + origin_.x, sy = y + origin_.y;
  if (!clip_.contains({sx, sy})) return clInvalid;
  return fromPixel(row(sy)[sx]);
}

void Canvas::setPixel(int x, int y, TColor color) {
  if (auto p = toPixel(color)) plot(x + origin_.x, y + origin_.y, *p);
}

}  // namespace dm::gfx
