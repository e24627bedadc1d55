#include "platform/gfx/canvas.h"
#include "platform/gfx/font_engine.h"

namespace dm::gfx {
namespace {

Pixel blend(Pixel under, Pixel ink, unsigned a) {
  auto mix = [&](int shift) {
    const unsigned u = (under >> shift) & 0xFF, i = (ink >> shift) & 0xFF;
    return ((i * a + u * (255 - a) + 127) / 255) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

}  // namespace

void Canvas::drawGlyphs(Point at, std::string_view text, const Font& font, Pixel ink) {
  auto* face = detail::sizedFace(font);
  if (!face) return;
  int penX = at.x + origin_.x;
  const int baseline = at.y + origin_.y + face->ascent();
  for (char c : text) {
    const detail::Glyph& g = face->glyph(static_cast<unsigned char>(c));
    const Rect box = Rect::sized(penX + g.left, baseline - g.top, g.width, g.rows);
    const Rect vis = box.intersected(clip_);
    for (int y = vis.top; y < vis.bottom; ++y) {
      const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(y - box.top) * g.width;
      Pixel* to = row(y);
      for (int x = vis.left; x < vis.right; ++x) {
        const unsigned a = cov[x - box.left];
        if (a == 255)
          to[x] = ink;
        else if (a != 0)
          to[x] = blend(to[x], ink, a);
      }
    }
    penX += g.advance;
    // Glyphs overhang their pen position by a few pixels at most.
    if (penX > clip_.right + 8) break;
  }
}

void Canvas::textOut(Point at, std::string_view text, const Font& font, TextBackground mode, TColor background) {
  if (mode == TextBackground::Opaque)
    fillRect(Rect::sized(at.x, at.y, font.textWidth(text), font.textHeight()), background);
  if (auto ink = toPixel(font.color)) drawGlyphs(at, text, font, *ink);
}

void Canvas::textRect(const Rect& clip, Point at, std::string_view text, const Font& font, TextBackground mode,
                      TColor background) {
  CanvasSaver saver(*this);
  clipTo(clip);
  if (mode == TextBackground::Opaque) fillRect(clip, background);
  if (auto ink = toPixel(font.color)) drawGlyphs(at, text, font, *ink);
}

int alignedLeft(const Rect& box, int textWidth, TextAlign align) {
  switch (align) {
    case TextAlign::Left: break;
    case TextAlign::Center: return box.left + (box.width() - textWidth) / 2;
    case TextAlign::Right: return box.right - textWidth;
  }
  return box.left;
}

void Canvas::textAligned(const Rect& box, std::string_view text, const Font& font, TextAlign align) {
  const int x = alignedLeft(box, font.textWidth(text), align);
  textRect(box, {x, box.top + (box.height() - font.textHeight()) / 2}, text, font);
}

}  // namespace dm::gfx
