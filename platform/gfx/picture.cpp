/*
 * Creates filled pictures, reads single pixels as colours and derives the embossed, disabled look
 * of a glyph.
 */
#include "platform/gfx/picture.h"

namespace dm::gfx {

// If either side is zero or negative both become 0, so 5 x -1 allocates nothing.
Picture::Picture(int width, int height, TColor fill)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * height_, toPixel(fill).value_or(pixelOf(0, 0, 0))) {}

TColor Picture::colorAt(int x, int y) const {
  if (!bounds().contains({x, y})) return clInvalid;
  return fromPixel(at(x, y));
}

namespace {

bool isDark(Pixel p) {
  const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // The weights add up to 100, so the limit is brightness 128: pure green (15045) is light, pure
  // red (7650) dark.
  return r * 30 + g * 59 + b * 11 < 128 * 100;
}

}  // namespace

Picture greyed(const Picture& glyph, TColor key) {
  const Pixel keyPixel = toPixel(key).value_or(0);
  const Pixel shadow = toPixel(clBtnShadow).value_or(pixelOf(128, 128, 128));
  const Pixel highlight = toPixel(clBtnHighlight).value_or(pixelOf(255, 255, 255));
  Picture out(glyph.width(), glyph.height(), fromPixel(keyPixel));
  auto dark = [&](int x, int y) {
    return glyph.bounds().contains({x, y}) && glyph.at(x, y) != keyPixel && isDark(glyph.at(x, y));
  };
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (dark(x - 1, y - 1)) out.at(x, y) = highlight;
  // Shadows come second so they overwrite highlights cast by neighbouring dark pixels.
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (dark(x, y)) out.at(x, y) = shadow;
  return out;
}

}  // namespace dm::gfx
