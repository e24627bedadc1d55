#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/picture.h"
#include "platform/gfx/text_stamp.h"

namespace dm::gfx {

// How text meets what lies beneath it.
enum class TextBackground { Transparent, Opaque };
enum class TextAlign { Left, Center, Right };

// Where a line `textWidth` wide starts in `box` when placed by `align`
// (Center: box.left + (box.width() - textWidth) / 2).
int alignedLeft(const Rect& box, int textWidth, TextAlign align);

// A 2-D drawing surface over 32-bit pixels: either its own buffer or a view over
// someone else's (a window surface, a Picture). Every operation takes
// coordinates relative to the current origin and touches only pixels inside the
// current clip rectangle (which always lies inside the surface). Colours are
// resolved when drawn; a colour that does not resolve (clNone, clInvalid) draws
// nothing. UI thread only; a view must not outlive the pixels it shows.
class Canvas {
 public:
  // An own buffer of width x height pixels, cleared to black.
  Canvas(int width, int height);
  // A view over `pixels`, `stride` pixels from one row to the next.
  Canvas(Pixel* pixels, int width, int height, int stride);
  // A view over a picture's pixels.
  explicit Canvas(Picture& picture);
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  const Pixel* pixels() const { return pixels_; }
  Pixel* pixels() { return pixels_; }
  // A copy of the whole surface (origin and clip ignored).
  Picture toPicture() const;

  // --- origin and clip ---------------------------------------------------------
  // Pushes origin and clip; restore() pops them. A paint leaves the stack as it
  // found it: checkBalanced() asserts that in debug builds.
  void save();
  void restore();
  int saveDepth() const { return static_cast<int>(stack_.size()); }
  bool balanced() const { return stack_.empty(); }
  void checkBalanced() const;
  // Moves the origin by (dx, dy); the clip stays where it is on the surface.
  void translate(int dx, int dy);
  // Narrows the clip to `r` (current coordinates) intersected with the clip.
  void clipTo(const Rect& r);
  Point origin() const { return origin_; }
  // The clip rectangle in current coordinates.
  Rect clipRect() const { return clip_.translated(-origin_.x, -origin_.y); }

  // --- shapes ------------------------------------------------------------------
  void fillRect(const Rect& r, TColor color);
  // Border pixels (columns left and right-1, rows top and bottom-1) take `outline`,
  // the inside takes `fill`. clNone as fill leaves the inside alone.
  void drawRect(const Rect& r, TColor outline, TColor fill);
  // One-pixel outline only.
  void frameRect(const Rect& r, TColor outline);
  // From p up to, not including, q (Bresenham, any slope). p == q draws nothing.
  void line(Point p, Point q, TColor color);
  // Each segment as line(); the very last point stays undrawn.
  void polyline(std::span<const Point> points, TColor color);
  // A rectangle with quarter-ellipse corners of ellipseWidth x ellipseHeight,
  // outline one pixel wide inside r, inside filled with `fill` (clNone: not).
  void roundRect(const Rect& r, int ellipseWidth, int ellipseHeight, TColor outline, TColor fill);

  // --- pixels ------------------------------------------------------------------
  // Direct colour of pixel (x, y), or clInvalid outside the clip.
  TColor pixel(int x, int y) const;
  void setPixel(int x, int y, TColor color);

  // --- pictures ------------------------------------------------------------------
  // The picture (or its part `source`, in picture coordinates) at natural size
  // with its top-left at `at`.
  void drawPicture(Point at, const Picture& picture);
  void drawPicture(Point at, const Picture& picture, const Rect& source);
  // The picture scaled into `dest` by nearest neighbour (rows and columns repeated
  // or dropped, no smoothing).
  void stretchPicture(const Rect& dest, const Picture& picture);
  // As drawPicture with `source`, leaving out pixels of colour `key` (a direct
  // colour; olive 128,128,0 for the button glyphs).
  void drawTransparent(Point at, const Picture& picture, const Rect& source, TColor key);
  // Part `sourceRect` of another surface (its origin and clip ignored) at natural
  // size, e.g. a back buffer onto the surface a window shows; `source` is
  // another canvas than this one.
  void drawCanvas(Point at, const Canvas& source, const Rect& sourceRect);

  // --- text ----------------------------------------------------------------------
  // One line with its cell's top-left at `at` (baseline at at.y + font.ascent()),
  // in font.color. Opaque fills the cell (textWidth x textHeight) with
  // `background` first.
  void textOut(Point at, std::string_view text, const Font& font, TextBackground mode = TextBackground::Transparent,
               TColor background = clNone);
  // As textOut without background, the same pixels; where the line's ink falls
  // wholly inside the clip on one plain colour, drawn from `stamp`'s copy once
  // the stamp has seen the same line and colours before.
  void textOut(Point at, std::string_view text, const Font& font, TextStamp& stamp);
  // As textOut, clipped to `clip`; Opaque fills all of `clip` with `background`
  // first (the classic clipped-and-opaque text call).
  void textRect(const Rect& clip, Point at, std::string_view text, const Font& font,
                TextBackground mode = TextBackground::Transparent, TColor background = clNone);
  // One line without background inside `box`, clipped to it, centred vertically
  // (top = box.top + (box.height() - textHeight) / 2, truncating) and placed by
  // `align` as alignedLeft() says.
  void textAligned(const Rect& box, std::string_view text, const Font& font, TextAlign align);

 private:
  struct State {
    Point origin;
    Rect clip;
  };
  struct Source {
    const Pixel* pixels;
    int width, height, stride;
  };
  void blit(Point at, const Source& from, const Rect& source, std::optional<Pixel> key);
  Rect toSurface(const Rect& r) const { return r.translated(origin_.x, origin_.y); }
  Pixel* row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  void fillSurface(const Rect& surfaceRect, Pixel p);
  void plot(int sx, int sy, Pixel p);
  void drawGlyphs(Point at, std::string_view text, const Font& font, Pixel ink);
  bool plainUnder(const Rect& surfaceRect, Pixel colour) const;

  std::vector<Pixel> own_;
  Pixel* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  Point origin_;
  Rect clip_;  // surface coordinates, always inside the surface
  std::vector<State> stack_;
};

// Saves on construction and restores on destruction.
class CanvasSaver {
 public:
  explicit CanvasSaver(Canvas& c) : canvas_(c) { canvas_.save(); }
  ~CanvasSaver() { canvas_.restore(); }
  CanvasSaver(const CanvasSaver&) = delete;
  CanvasSaver& operator=(const CanvasSaver&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace dm::gfx
