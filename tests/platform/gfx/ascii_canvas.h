#pragma once

// Canvases as rows of characters, so expected pixels read as pictures.

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"

namespace dm::gfx::test {

// '.' black, '#' white, 'r' red, 'g' lime, 'b' blue, 's' silver, 'y' yellow, 'o' olive,
// '?' anything else.
inline char charOf(TColor c) {
  static const std::map<TColor, char> names = {{clBlack, '.'},  {clWhite, '#'},         {clRed, 'r'},
                                               {clLime, 'g'},   {clBlue, 'b'},          {clSilver, 's'},
                                               {clYellow, 'y'}, {rgb(128, 128, 0), 'o'}};
  auto it = names.find(c);
  return it == names.end() ? '?' : it->second;
}

inline TColor colorOf(char ch) {
  switch (ch) {
    case '.': return clBlack;
    case '#': return clWhite;
    case 'r': return clRed;
    case 'g': return clLime;
    case 'b': return clBlue;
    case 's': return clSilver;
    case 'y': return clYellow;
    case 'o': return rgb(128, 128, 0);
  }
  return rgb(1, 2, 3);
}

// The whole surface, one string per row, read straight from the pixels.
inline std::vector<std::string> rows(const Canvas& c) {
  std::vector<std::string> out;
  for (int y = 0; y < c.height(); ++y) {
    std::string line;
    for (int x = 0; x < c.width(); ++x) line += charOf(fromPixel(c.pixels()[y * c.stride() + x]));
    out.push_back(line);
  }
  return out;
}

inline Picture pictureOf(const std::vector<std::string>& art) {
  Picture p(static_cast<int>(art.empty() ? 0 : art[0].size()), static_cast<int>(art.size()));
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) p.at(x, y) = *toPixel(colorOf(art[y][x]));
  return p;
}

}  // namespace dm::gfx::test
