/*
 * Draws single lines of text by blending glyph coverage onto the surface. Every variant ends in
 * drawGlyphs, except when the stamp overload can copy a kept image instead. That overload goes
 * through stages: a line new to the stamp is drawn and its key remembered, the next identical call
 * renders the image, and later ones just copy it. Clipped ink or an uneven background sends it
 * back to plain drawing and makes the stamp forget its key.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gfx/canvas.h"
#include "platform/gfx/font_engine.h"
#include "platform/gfx/pixel_rows.h"

namespace dm::gfx {

void Canvas::drawGlyphs(Point at, std::string_view text, const Font& font, Pixel ink) {
  auto* face = detail::sizedFace(font);
  // Without a face for the font, nothing is drawn.
  if (!face) return;
  int penX = at.x + origin_.x;
  const int baseline = at.y + origin_.y + face->ascent();
  const std::uint64_t inkLanes = detail::channelLanes(ink);
  for (char c : text) {
    const detail::Glyph& g = face->glyph(static_cast<unsigned char>(c));
    const Rect box = Rect::sized(penX + g.left, baseline - g.top, g.width, g.rows);
    const Rect vis = box.intersected(clip_);
    for (int y = vis.top; y < vis.bottom; ++y) {
      // Coverage is indexed from the glyph's own box, so a partly clipped glyph starts at the
      // right row and column.
      const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(y - box.top) * g.width;
      Pixel* to = row(y);
      for (int x = vis.left; x < vis.right; ++x) {
        const unsigned a = cov[x - box.left];
        if (a == 255)
          to[x] = ink;
        else if (a != 0)
          to[x] = detail::blend(to[x], inkLanes, a);
      }
    }
    // The pen moves on even for glyphs with nothing visible, so text starting left of the clip
    // still lines up.
    penX += g.advance;
    // Glyphs overhang their pen position by a few pixels at most.
    if (penX > clip_.right + 8) break;
  }
}

// The cell is filled even if the font colour does not resolve; only the glyphs are then left out.
void Canvas::textOut(Point at, std::string_view text, const Font& font, TextBackground mode, TColor background) {
  if (mode == TextBackground::Opaque)
    fillRect(Rect::sized(at.x, at.y, font.textWidth(text), font.textHeight()), background);
  if (auto ink = toPixel(font.color)) drawGlyphs(at, text, font, *ink);
}

// Any differing bit survives in differs, so zero means every pixel equals colour. The rectangle is
// read unclipped and must lie inside the surface.
bool Canvas::plainUnder(const Rect& r, Pixel colour) const {
  Pixel differs = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const Pixel* p = row(y) + r.left;
    for (int x = 0; x < r.width(); ++x) differs |= p[x] ^ colour;
  }
  return differs == 0;
}

void Canvas::textOut(Point at, std::string_view text, const Font& font, TextStamp& stamp) {
  const auto inkPixel = toPixel(font.color);
  auto* face = detail::sizedFace(font);
  if (!inkPixel || !face) return;
  // The stamp's own background is put in for now, so the first comparison tests only face, text
  // and ink.
  TextStamp::Key key{face, std::string(text), *inkPixel, stamp.key_.background};
  if (!stamp.known_ || !(key == stamp.key_)) {
    detail::measureInk(*face, text, stamp.ink_, stamp.reach_);
    stamp.image_ = {};
  }
  const Point cell{at.x + origin_.x, at.y + origin_.y};
  const Rect ink = stamp.ink_.translated(cell.x, cell.y);
  // The copy holds every glyph only where drawing them here would reach them
  // all: the whole ink inside the clip, no glyph cut off at its right edge.
  const bool whole = !ink.empty() && ink.intersected(clip_) == ink &&
                     (stamp.reach_ == INT_MIN || cell.x + stamp.reach_ <= clip_.right + 8);
  // The order matters: whole proves the ink box is non-empty and inside the clip before any pixel
  // under it is read.
  if (!whole || !plainUnder(ink, row(ink.top)[ink.left])) {
    stamp.known_ = false;
    drawGlyphs(at, text, font, *inkPixel);
    return;
  }
  // Now the real background goes in, so the same line over another colour counts as new.
  key.background = row(ink.top)[ink.left];
  if (!stamp.known_ || !(key == stamp.key_)) {
    stamp.key_ = std::move(key);
    stamp.known_ = true;
    stamp.image_ = {};
    drawGlyphs(at, text, font, *inkPixel);
    return;
  }
  if (stamp.image_.empty()) {
    // Drawn once over the plain colour, with room for the pen's whole run so the
    // glyph loop stops where it would stop here.
    const Rect& box = stamp.ink_;
    // drawGlyphs stops once the pen is more than 8 past the clip. With ink ending at 20 and a
    // reach of 30, right becomes 22, so a pen at 30 does not stop it early.
    const int right = std::max(box.right, stamp.reach_ == INT_MIN ? box.right : stamp.reach_ - 8);
    stamp.image_ = Picture(right - box.left, box.height());
    std::fill_n(stamp.image_.data(), static_cast<std::size_t>(stamp.image_.width()) * box.height(),
                stamp.key_.background);
    Canvas scratch(stamp.image_);
    // The negated offset puts the ink's top-left corner at pixel (0, 0) of the image.
    scratch.drawGlyphs({-box.left, -box.top}, text, font, *inkPixel);
  }
  // Copies just the ink's width; the extra columns on the right of the image are only there for
  // the pen.
  detail::copyRows(row(ink.top) + ink.left, stride_, stamp.image_.data(), stamp.image_.width(),
                   static_cast<std::size_t>(ink.width()), ink.height());
}

void Canvas::textRect(const Rect& clip, Point at, std::string_view text, const Font& font, TextBackground mode,
                      TColor background) {
  // The saver brings the old clip back on return, so the narrowing lasts for this call only.
  CanvasSaver saver(*this);
  clipTo(clip);
  if (mode == TextBackground::Opaque) fillRect(clip, background);
  if (auto ink = toPixel(font.color)) drawGlyphs(at, text, font, *ink);
}

// Text wider than the box starts left of it: a width of 13 in a box of 10 gives -3 / 2 = -1 for
// Center and -3 for Right.
int alignedLeft(const Rect& box, int textWidth, TextAlign align) {
  switch (align) {
    case TextAlign::Left: break;
    case TextAlign::Center: return box.left + (box.width() - textWidth) / 2;
    case TextAlign::Right: return box.right - textWidth;
  }
  return box.left;
}

void Canvas::textAligned(const Rect& box, std::string_view text, const Font& font, TextAlign align) {
  // Without background an empty line leaves every pixel as it is.
  if (text.empty()) return;
  const int x = alignedLeft(box, font.textWidth(text), align);
  textRect(box, {x, box.top + (box.height() - font.textHeight()) / 2}, text, font);
}

}  // namespace dm::gfx
