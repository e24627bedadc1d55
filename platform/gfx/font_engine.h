#pragma once

// Private to dm_gfx: the face and glyph cache behind Font and Canvas text.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace dm::gfx::detail {

// One rendered glyph: coverage 0..255 per pixel, rows top to bottom, placed
// `left` pixels right of the pen and `top` pixels above the baseline.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// A face opened at one pixel size, with its glyphs for the 256 8-bit codes
// rendered on first use and kept.
class SizedFace {
 public:
  struct Impl;
  explicit SizedFace(std::unique_ptr<Impl> impl);
  ~SizedFace();

  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::string& family() const { return family_; }
  const Glyph& glyph(unsigned char code);
  int textWidth(std::string_view text);

 private:
  std::unique_ptr<Impl> impl_;
  int ascent_ = 0;
  int descent_ = 0;
  std::string family_;
  std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

// Where `text` puts ink with its cell's top-left at (0, 0) (empty: none), and
// the farthest pen position before its last glyph (INT_MIN for one glyph or none).
void measureInk(SizedFace& face, std::string_view text, Rect& ink, int& reach);

// The cached face for a font's name, style and height; nullptr when no face can
// be found at all. The pointer stays valid until the process ends.
SizedFace* sizedFace(const Font& font);

// Starts reading the font configuration and caches on their own thread; the
// first face looked up waits for them.
void startReadingConfig();

// The family that a requested name is looked up as (aliases such as "Arial").
std::string lookupFamily(std::string_view requested);

}  // namespace dm::gfx::detail
