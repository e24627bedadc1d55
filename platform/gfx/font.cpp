/*
 * Answers every text measurement by fetching the font's cached face from the engine and asking
 * that face, so repeated calls reuse glyphs already rendered. When no face is found, sizes come
 * back as 0 and the family and ink rectangle as empty.
 */
#include "platform/gfx/font.h"

#include <utility>

#include "platform/gfx/font_engine.h"

namespace dm::gfx {

int Font::textWidth(std::string_view text) const {
  auto* face = detail::sizedFace(*this);
  return face ? face->textWidth(text) : 0;
}

Rect Font::inkBounds(std::string_view text) const {
  Rect ink;
  int reach = 0;
  // measureInk also reports a pen reach, which is not needed here.
  if (auto* face = detail::sizedFace(*this)) detail::measureInk(*face, text, ink, reach);
  return ink;
}

int Font::textHeight() const {
  auto* face = detail::sizedFace(*this);
  return face ? face->ascent() + face->descent() : 0;
}

int Font::ascent() const {
  auto* face = detail::sizedFace(*this);
  return face ? face->ascent() : 0;
}

std::string Font::resolvedFamily() const {
  auto* face = detail::sizedFace(*this);
  return face ? face->family() : std::string();
}

void prepareFonts(std::vector<Font> first) { detail::startReadingConfig(std::move(first)); }

void readFontConfiguration() { detail::readConfigAhead(); }

}  // namespace dm::gfx
