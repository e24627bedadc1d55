/*
 * Draws on a flat array of palette indices, stored row by row, with pixel (x, y) at y * width + x.
 * The drawing methods all end in set, which drops pixels outside the sprite, so a shape may hang
 * over an edge without a check of its own. Only the constructor and replace write to the array
 * directly. Nothing blends: a pixel takes the new index or keeps its old one.
 */
#include "tools/artwork/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/line_walk.h"

namespace dm::tools {

Sprite::Sprite(int width, int height, std::uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

std::uint8_t Sprite::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

void Sprite::set(int x, int y, std::uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y * width_ + x)] = index;
}

void Sprite::fill(int l, int t, int r, int b, std::uint8_t index) {
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) set(x, y, index);
  }
}

void Sprite::frame(int l, int t, int r, int b, std::uint8_t index) {
  fill(l, t, r, t + 1, index);
  fill(l, b - 1, r, b, index);
  fill(l, t, l + 1, b, index);
  fill(r - 1, t, r, b, index);
}

void Sprite::line(int x0, int y0, int x1, int y1, std::uint8_t index) {
  gfx::walkLine(x0, y0, x1, y1, [&](int x, int y) { set(x, y, index); });
}

void Sprite::ellipse(double l, double t, double r, double b, std::uint8_t index) {
  // The test uses the pixel's centre, hence the 0.5. In the box 1 to 31 the centre is 16 and the
  // radius 15, so x = 1 gives u = -14.5 / 15, about -0.97, and is set in the middle rows only. The
  // box must not be empty, as the radii are divisors.
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
    for (int x = static_cast<int>(std::floor(l)); x < static_cast<int>(std::ceil(r)); ++x) {
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1.0) set(x, y, index);
    }
  }
}

void Sprite::shape(double l, double t, double r, double b, const std::function<bool(double, double)>& inside,
                   std::uint8_t index) {
  const double w = r - l, h = b - t;
  for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
    for (int x = static_cast<int>(std::floor(l)); x < static_cast<int>(std::ceil(r)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction, then are scaled
          // to the box.
          const double u = (x + (sx + 0.5) / 4 - l) / w, v = (y + (sy + 0.5) / 4 - t) / h;
          if (inside(u, v)) ++hits;
        }
      }
      // Half of the 16 samples is enough, which gives a smooth outline without mixed colours.
      if (hits >= 8) set(x, y, index);
    }
  }
}

void Sprite::blit(const Sprite& src, int x, int y, int transparent) {
  for (int sy = 0; sy < src.height(); ++sy) {
    for (int sx = 0; sx < src.width(); ++sx) {
      const std::uint8_t p = src.at(sx, sy);
      // `transparent` is an int so that the default -1 equals no 8-bit index and everything is
      // copied.
      if (p != transparent) set(x + sx, y + sy, p);
    }
  }
}

void Sprite::paint(int x, int y, const std::vector<std::string_view>& rows, const std::function<int(char)>& key) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t col = 0; col < rows[row].size(); ++col) {
      const int index = key(rows[row][col]);
      // The sign is tested before the cast, which would turn -1 into index 255.
      if (index >= 0) set(x + static_cast<int>(col), y + static_cast<int>(row), static_cast<std::uint8_t>(index));
    }
  }
}

Sprite Sprite::rotated180() const {
  Sprite out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // Both axes flip, so this is a half turn and not a mirror image: (0, 0) goes to the opposite
    // corner.
    for (int x = 0; x < width_; ++x) out.set(width_ - 1 - x, height_ - 1 - y, at(x, y));
  }
  return out;
}

void Sprite::replace(std::uint8_t from, std::uint8_t to) { std::replace(pixels_.begin(), pixels_.end(), from, to); }

}  // namespace dm::tools
