#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace dm::gfx {

// A picture held in memory: width x height surface pixels, rows top to bottom.
// A default-constructed picture is empty (0 x 0).
class Picture {
 public:
  Picture() = default;
  // A picture filled with `fill` (a direct colour or a system colour resolved now;
  // an unresolvable colour gives black).
  Picture(int width, int height, TColor fill = clBlack);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  // Unchecked access; (x, y) must lie inside bounds().
  Pixel at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  Pixel& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Direct colour of pixel (x, y), or clInvalid outside the picture.
  TColor colorAt(int x, int y) const;

  Pixel* data() { return pixels_.data(); }
  const Pixel* data() const { return pixels_.data(); }
  // Row y (0 <= y < height()), width() pixels.
  const Pixel* rowData(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// The disabled look of a button glyph: every pixel that is not `key` becomes
// `clBtnShadow` where it is dark and is dropped where it is light, with a
// `clBtnHighlight` copy one pixel down and right beneath it; key pixels stay key.
Picture greyed(const Picture& glyph, TColor key);

}  // namespace dm::gfx
