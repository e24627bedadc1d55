#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace dm::gfx {

// The platform's system font and default font: one clear sans face, named here
// and nowhere else.
inline constexpr std::string_view systemFontName = "Liberation Sans";
inline constexpr int systemFontHeight = 13;

enum class FontStyle : unsigned { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
constexpr FontStyle operator|(FontStyle a, FontStyle b) {
  return static_cast<FontStyle>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasStyle(FontStyle set, FontStyle s) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(s)) != 0;
}

// A font as controls hold it: a value, copied on assignment. Text is 8-bit
// (Windows-1252) as the modules keep it. Measuring uses the very metrics that
// drawing uses (hinted advances, no kerning).
struct Font {
  std::string name{systemFontName};
  FontStyle style = FontStyle::Regular;
  int height = systemFontHeight;  // character height (em size) in pixels
  TColor color = clWindowText;

  // Width in pixels of `text` on one line (line breaks are ordinary glyphs).
  int textWidth(std::string_view text) const;
  // Where drawing `text` with its cell's top-left at (0, 0) puts ink (glyphs may
  // reach past the cell); empty when it puts none.
  Rect inkBounds(std::string_view text) const;
  // Height of a line: ascent + descent of the resolved face at this size.
  int textHeight() const;
  // Pixels from the top of a line to its baseline.
  int ascent() const;
  // The family that name and style resolved to on this machine (e.g. "Arial"
  // -> "Liberation Sans"); empty when no face could be found at all.
  std::string resolvedFamily() const;

  friend bool operator==(const Font&, const Font&) = default;
};

// Starts opening the faces of `first` (the fonts the program's first window
// draws with) with their printable glyphs, in a short-lived helper process when
// the program has no other thread yet, so it can do other work (open its
// display) meanwhile; the first text measured or drawn waits for them.
// Optional, and only the first call counts: text works without it.
void prepareFonts(std::vector<Font> first = {});
// Starts reading the font configuration on a thread of its own, for the fonts
// that were not opened ahead; the first of them waits for it. Optional: call it
// once the first window is shown (a thread started earlier slows the window
// system's start).
void readFontConfiguration();

}  // namespace dm::gfx
