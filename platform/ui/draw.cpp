/*
 * Draws the decorations that controls share: two-pixel bevels built from nested one-pixel edges,
 * captions with an underlined accelerator, and glyph images cut from a strip. Measuring, stripping
 * and drawing a caption all go through one parser, so the measured width is that of the text
 * drawn. Nothing is kept between calls; the caller supplies canvas, position and font.
 */
#include "platform/ui/draw.h"

namespace dm::ui::draw {

void edge(gfx::Canvas& c, const Rect& r, gfx::TColor topLeft, gfx::TColor bottomRight) {
  if (r.empty()) return;
  // The top row and left column stop one pixel short, so the top-right and bottom-left corners
  // take the bottomRight colour. In a 10 by 10 rect at 0,0 the top row covers x 0 to 8, the bottom
  // row x 0 to 9.
  c.fillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  c.fillRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  c.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  c.fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void raisedEdge(gfx::Canvas& c, const Rect& r) {
  edge(c, r, gfx::clBtnHighlight, gfx::cl3DDkShadow);
  edge(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, gfx::cl3DLight, gfx::clBtnShadow);
}

void sunkenEdge(gfx::Canvas& c, const Rect& r) {
  edge(c, r, gfx::clBtnShadow, gfx::clBtnHighlight);
  edge(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, gfx::cl3DDkShadow, gfx::cl3DLight);
}

void focusRect(gfx::Canvas& c, const Rect& r) {
  for (int x = r.left; x < r.right; x += 2) {
    c.setPixel(x, r.top, gfx::clWindowText);
    c.setPixel(x, r.bottom - 1, gfx::clWindowText);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    c.setPixel(r.left, y, gfx::clWindowText);
    c.setPixel(r.right - 1, y, gfx::clWindowText);
  }
}

namespace {

// The plain text and the index (in it) of the underlined character, or npos.
std::string parseAccel(std::string_view text, std::size_t& underlined) {
  std::string out;
  underlined = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A trailing '&' has no character to mark and stays in the text. "Save &As" gives "Save As"
    // with index 5; in "&a&b" both marks go, but just the 'a' is underlined.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && underlined == std::string::npos) underlined = out.size();
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string stripAccel(std::string_view text) {
  std::size_t u;
  return parseAccel(text, u);
}

int accelWidth(std::string_view text, const gfx::Font& font) { return font.textWidth(stripAccel(text)); }

void accelText(gfx::Canvas& c, gfx::Point at, std::string_view text, const gfx::Font& font, gfx::TextStamp* stamp) {
  std::size_t u;
  const std::string plain = parseAccel(text, u);
  if (stamp)
    c.textOut(at, plain, font, *stamp);
  else
    c.textOut(at, plain, font);
  if (u == std::string::npos) return;
  // Measured in the plain text, because the index counts its characters and not those of the
  // marked text.
  const int x = at.x + font.textWidth(std::string_view(plain).substr(0, u));
  const int w = font.textWidth(std::string_view(plain).substr(u, 1));
  const int y = at.y + font.ascent() + 1;
  c.fillRect({x, y, x + w, y + 1}, font.color);
}

void greyedAccelText(gfx::Canvas& c, gfx::Point at, std::string_view text, const gfx::Font& font) {
  gfx::Font f = font;
  f.color = gfx::clBtnHighlight;
  accelText(c, {at.x + 1, at.y + 1}, text, f);
  f.color = gfx::clBtnShadow;
  accelText(c, at, text, f);
}

Rect glyphCell(const gfx::Picture& g, int count, int index) {
  // A strip 33 pixels wide with 2 images gives cells of 16, the second starting at x 16. A count
  // of 0 takes the full width.
  const int w = count > 0 ? g.width() / count : g.width();
  return Rect::sized(w * index, 0, w, g.height());
}

void glyph(gfx::Canvas& c, gfx::Point at, const gfx::Picture& g, int count, bool enabled) {
  if (g.empty()) return;
  if (enabled) {
    c.drawTransparent(at, g, glyphCell(g, count, 0), kTransparentKey);
  } else if (count >= 2) {
    c.drawTransparent(at, g, glyphCell(g, count, 1), kTransparentKey);
  } else {
    const gfx::Picture grey = gfx::greyed(g, kTransparentKey);
    c.drawTransparent(at, grey, glyphCell(grey, count, 0), kTransparentKey);
  }
}

int guessGlyphCount(const gfx::Picture& g) { return !g.empty() && g.width() == 2 * g.height() ? 2 : 1; }

}  // namespace dm::ui::draw
