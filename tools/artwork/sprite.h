#pragma once
// An image of palette indices, the form every picture of the game is drawn in
// before it becomes a 2- or 16-colour BMP. Drawing on indices keeps the colours
// exact: a picture holds nothing but the colours of its palette.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace dm::tools {

class Sprite {
 public:
  Sprite(int width, int height, std::uint8_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels outside the sprite read as 0 and ignore writes.
  std::uint8_t at(int x, int y) const;
  void set(int x, int y, std::uint8_t index);

  // Rectangle (l, t)-(r, b), columns l..r-1, rows t..b-1.
  void fill(int l, int t, int r, int b, std::uint8_t index);
  void frame(int l, int t, int r, int b, std::uint8_t index);
  void line(int x0, int y0, int x1, int y1, std::uint8_t index);
  // Sets every pixel whose centre lies inside the ellipse of the box (l, t)-(r, b).
  void ellipse(double l, double t, double r, double b, std::uint8_t index);
  // Sets the pixels whose 4x4 sub-samples lie mostly inside `shape`, a test in
  // coordinates u, v running 0..1 across the box (l, t)-(r, b).
  void shape(double l, double t, double r, double b, const std::function<bool(double, double)>& inside,
             std::uint8_t index);

  // Copies `src` with its top-left at (x, y); pixels equal to `transparent`
  // (when it is 0..255) are skipped.
  void blit(const Sprite& src, int x, int y, int transparent = -1);
  // Pixel art: one row per string, one character per pixel, `key` maps a
  // character to an index; characters it maps to -1 are left untouched.
  void paint(int x, int y, const std::vector<std::string_view>& rows, const std::function<int(char)>& key);

  Sprite rotated180() const;
  // Every pixel of index `from` becomes `to`.
  void replace(std::uint8_t from, std::uint8_t to);

  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace dm::tools
