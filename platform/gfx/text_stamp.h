#pragma once

#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/picture.h"

namespace dm::gfx {

// What one line of text looked like over a plain background, so that drawing
// the same line over the same colour again is a copy of rows instead of
// glyph blending (Canvas::textOut with a stamp). The line is kept from its
// second draw on, so text that changes on every paint costs no extra work.
// Whoever draws one caption over and over holds one stamp for it: a stamp keeps
// one line only, so its size never grows with the texts passing through it.
class TextStamp {
 public:
  TextStamp() = default;
  // Whether the next draw of the same line over the same colour is a copy.
  bool holdsCopy() const { return !image_.empty(); }

 private:
  friend class Canvas;
  // What the kept pixels depend on: the face (name, style, height), the text,
  // the ink and the background colour.
  struct Key {
    const void* face = nullptr;
    std::string text;
    Pixel ink = 0;
    Pixel background = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  Key key_;
  bool known_ = false;  // key_ holds the line last asked for
  Rect ink_;            // where its glyphs put ink, from the cell's top-left
  int reach_ = 0;       // the farthest pen position before the last glyph
  Picture image_;       // from ink_'s top-left, as drawn over key_.background
};

}  // namespace dm::gfx
