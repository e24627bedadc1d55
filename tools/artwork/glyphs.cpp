/*
 * Draws small pictures on palette-index sprites in two ways: the button glyphs come from rows of
 * characters through art, the others mostly from filled rectangles, ellipses and tested shapes.
 * Each function builds its own sprite and returns it by value, so they share no state and can be
 * called in any order. Inside a function the order does matter, since later strokes cover earlier
 * ones. Except in the window icon, olive is the background, so a part that should be visible must
 * not use it.
 */
#include "tools/artwork/glyphs.h"

#include <cmath>

#include "tools/artwork/palette.h"

namespace dm::tools {
namespace {

// The sprite starts out olive, so 'O' and '.' give the same pixel here. w and h have to fit the
// rows: paint loses what falls outside, and pixels without a character stay olive.
Sprite art(int w, int h, const std::vector<std::string_view>& rows) {
  Sprite s(w, h, kOlive);
  s.paint(0, 0, rows, inkOf);
  return s;
}

// A small card on the felt: white with a black outline and cut corners.
void miniCard(Sprite& s, int l, int t, int w, int h) {
  s.fill(l, t, l + w, t + h, kWhite);
  s.frame(l, t, l + w, t + h, kBlack);
  // Runs after the frame, which has just blackened the corners. They look cut off only because
  // they take the felt's green, so the card must lie on kGreen.
  for (int x : {l, l + w - 1}) {
    for (int y : {t, t + h - 1}) s.set(x, y, kGreen);
  }
}

// A round 32 x 32 message-box badge with a one-pixel rim.
Sprite badge(std::uint8_t rim, std::uint8_t face) {
  Sprite s(32, 32, kOlive);
  s.ellipse(1, 1, 31, 31, rim);
  s.ellipse(2, 2, 30, 30, face);
  return s;
}

}  // namespace

Sprite aboutGlyph() {
  return art(16, 16,
             {
                 "OOOOOKKKKKKOOOOO",
                 "OOOKKYYYYYYKKOOO",
                 "OOKYYYYYYYYYYKOO",
                 "OKYYYYRRRRYYYYKO",
                 "OKYYYRRYYRRYYYKO",
                 "KYYYYRRYYRRYYYYK",
                 "KYYYYYYYYRRYYYYK",
                 "KYYYYYYYRRYYYYYK",
                 "KYYYYYYRRYYYYYYK",
                 "KYYYYYYRRYYYYYYK",
                 "KYYYYYYYYYYYYYYK",
                 "OKYYYYYRRYYYYYKO",
                 "OKYYYYYRRYYYYYKO",
                 "OOKYYYYYYYYYYKOO",
                 "OOOKKYYYYYYKKOOO",
                 "OOOOOKKKKKKOOOOO",
             });
}

Sprite soundGlyph() {
  return art(16, 16,
             {
                 "OOOOOOOOOOOOOOOO",
                 "OOOOOOOKOOOOOROO",
                 "OOOOOOKKOOOROORO",
                 "OOOOOKlKOOOORORO",
                 "OOOOKllKOROOROOR",
                 "OKKKlllKOOROOROR",
                 "OKglllWKOOROOROR",
                 "OKglllWKOOROOROR",
                 "OKglllWKOOROOROR",
                 "OKglllWKOOROOROR",
                 "OKKKlllKOOROOROR",
                 "OOOOKllKOROOROOR",
                 "OOOOOKlKOOOORORO",
                 "OOOOOOKKOOOROORO",
                 "OOOOOOOKOOOOOROO",
                 "OOOOOOOOOOOOOOOO",
             });
}

Sprite exitGlyph() {
  return art(18, 18,
             {
                 "OOOOOOOKKKOOOOOOOO",
                 "OOOOOOKGWGKOOOOOOO",
                 "OOOOOOKGGGKOOOOOOO",
                 "OOOOOOOKKKOOOOOOOO",
                 "OOOKKKKKKKKKKOOOOO",
                 "OOOKLLLLLLLLKKOOOO",
                 "OOOKLLLLLLLLKyKOOO",
                 "OOOKLLLLLLLLKyyKOO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKYyyKO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKyyyKO",
                 "OOOKLLLLLLLLKyyKOO",
                 "OOOKLLLLLLLLKyKOOO",
                 "OOKKKKKKKKKKKKOOOO",
             });
}

Sprite windowIcon() {
  // The whole square is felt: a window icon has no transparent colour.
  Sprite s(32, 32, kGreen);
  s.frame(0, 0, 32, 32, kBlack);
  // At this size the signs are drawn by hand: a computed heart reads as a blob.
  miniCard(s, 4, 8, 14, 19);
  s.paint(6, 12,
          {"....K....", "...KKK...", "..KKKKK..", ".KKKKKKK.", "KKKKKKKKK", "KKKKKKKKK", ".KK.K.KK.", "....K....",
           "...KKK..."},
          inkOf);
  // Drawn after the spade card, so it lies on top where both cover columns 15 to 17. The spade
  // sign ends at column 14 and stays visible.
  miniCard(s, 15, 4, 14, 19);
  s.paint(17, 9,
          {".RR...RR.", "RRRR.RRRR", "RRRRRRRRR", "RRRRRRRRR", ".RRRRRRR.", "..RRRRR..", "...RRR...", "....R...."},
          inkOf);
  s.ellipse(18, 19, 29, 30, kOchre);
  s.ellipse(19, 20, 28, 29, kGold);
  s.fill(23, 22, 24, 27, kOchre);
  return s;
}

Sprite warningPicture() {
  Sprite s(32, 32, kOlive);
  // Makes an inside test for Sprite::shape, with the tip at the top as v grows downwards. An inset
  // lowers the tip by 1.6 times its value and raises the base by its value: 0.06 in this 30-pixel
  // box means about 2.9 and 1.8 pixels, and the sides come in by about 1.6.
  auto triangle = [](double inset) {
    return [inset](double u, double v) {
      return v >= inset * 1.6 && v <= 1.0 - inset && std::abs(u - 0.5) <= (v - inset * 1.6) * 0.55;
    };
  };
  s.shape(1, 1, 31, 31, triangle(0.0), kBlack);
  // The smaller gold triangle covers the middle of the black one and leaves its edge as the
  // outline.
  s.shape(1, 1, 31, 31, triangle(0.06), kGold);
  s.fill(15, 11, 17, 22, kBlack);
  s.fill(15, 24, 17, 26, kBlack);
  return s;
}

Sprite informationPicture() {
  Sprite s = badge(kNavy, kBlue);
  s.fill(14, 7, 18, 11, kWhite);
  s.fill(14, 13, 18, 24, kWhite);
  s.fill(12, 13, 14, 15, kWhite);
  s.fill(12, 23, 20, 25, kWhite);
  return s;
}

Sprite errorPicture() {
  Sprite s = badge(kDarkRed, kRed);
  // Two strokes, three pixels wide, cross over rows 9 to 21. Their centres, 9 + i and 22 - i,
  // always add up to 31, which keeps the cross symmetrical in a 32-pixel picture.
  for (int i = 0; i < 13; ++i) {
    for (int w = 0; w < 3; ++w) {
      s.set(9 + i + w - 1, 9 + i, kWhite);
      s.set(22 - i - w + 1, 9 + i, kWhite);
    }
  }
  return s;
}

}  // namespace dm::tools
