#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/canvas.h"
#include "platform/ui/rect.h"

// Drawing pieces that the standard controls share: 3-D edges, accelerator text,
// greyed text and glyphs.
namespace dm::ui::draw {

// One-pixel edge: top and left in `topLeft`, bottom and right in `bottomRight`.
void edge(gfx::Canvas& c, const Rect& r, gfx::TColor topLeft, gfx::TColor bottomRight);
// The classic raised (and, for `sunken`, the pressed-in field) two-pixel edges.
void raisedEdge(gfx::Canvas& c, const Rect& r);
void sunkenEdge(gfx::Canvas& c, const Rect& r);
// A dotted one-pixel rectangle (the keyboard focus mark).
void focusRect(gfx::Canvas& c, const Rect& r);

// Caption text with "&" accelerators: "&x" draws x underlined, "&&" one "&".
std::string stripAccel(std::string_view text);
int accelWidth(std::string_view text, const gfx::Font& font);
// With a stamp, the line is drawn through it (Canvas::textOut), the same pixels.
void accelText(gfx::Canvas& c, gfx::Point at, std::string_view text, const gfx::Font& font,
               gfx::TextStamp* stamp = nullptr);
// The greyed look of disabled text: highlight one pixel down-right, shadow on top.
void greyedAccelText(gfx::Canvas& c, gfx::Point at, std::string_view text, const gfx::Font& font);

// Pixels of this colour (olive, RGB 128,128,0) are transparent in glyphs and in
// the pictures of message boxes.
constexpr gfx::TColor kTransparentKey = gfx::rgb(128, 128, 0);

// Image `index` of a glyph strip of `count` equal images side by side.
Rect glyphCell(const gfx::Picture& glyph, int count, int index);
// Draws image 0 (enabled) or the disabled image (1 if there is one, else a greyed
// copy of image 0) with kTransparentKey transparent.
void glyph(gfx::Canvas& c, gfx::Point at, const gfx::Picture& glyph, int count, bool enabled);
// Pixels between a glyph and the caption beside it.
constexpr int kGlyphSpacing = 4;
// 2 when the strip is twice as wide as high, else 1.
int guessGlyphCount(const gfx::Picture& glyph);

}  // namespace dm::ui::draw
