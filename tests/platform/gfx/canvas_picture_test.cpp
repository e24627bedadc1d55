/*
 * Checks how Canvas copies a Picture: at natural size, from a part of the source, stretched, with
 * a key colour left out, and combined with single pixel reads and writes. Sources and expected
 * results are both character art with one character per pixel; pictureOf turns art into a picture
 * and rows turns a canvas back into art. A new canvas is black, shown as '.', so on an unfilled
 * canvas a dot also marks places where nothing was drawn.
 */
#include <gtest/gtest.h>

#include "platform/gfx/canvas.h"
#include "tests/platform/gfx/ascii_canvas.h"

namespace dm::gfx {
namespace {

using test::pictureOf;
using test::rows;
using Art = std::vector<std::string>;

// Six different colours, so a shifted, mirrored or swapped pixel changes the art.
const Art glyph = {"rgb", "#ys"};

TEST(CanvasPicture, NaturalSizeAtAPoint) {
  // At (-1,-1) the first column and row fall off the surface, which leaves "ys" at the top left.
  // The cut must drop source pixels, not push the picture inwards.
  const struct {
    const char* name;
    Point at;
    Rect clip;
    Art expected;
  } cases[] = {
      {"inside", {1, 1}, {0, 0, 5, 4}, {".....", ".rgb.", ".#ys.", "....."}},
      {"cut by the left and top edge", {-1, -1}, {0, 0, 5, 4}, {"ys...", ".....", ".....", "....."}},
      {"cut by the right edge", {3, 2}, {0, 0, 5, 4}, {".....", ".....", "...rg", "...#y"}},
      {"cut by the clip", {1, 1}, {2, 0, 5, 2}, {".....", "..gb.", ".....", "....."}},
  };
  for (const auto& c : cases) {
    Canvas canvas(5, 4);
    canvas.clipTo(c.clip);
    canvas.drawPicture(c.at, pictureOf(glyph));
    EXPECT_EQ(rows(canvas), c.expected) << c.name;
  }
}

TEST(CanvasPicture, SourcePartKeepsItsPlace) {
  const Picture strip = pictureOf({"rrgg", "rrgg"});
  Canvas canvas(4, 3);
  canvas.drawPicture({1, 1}, strip, {2, 0, 4, 2});
  EXPECT_EQ(rows(canvas), (Art{"....", ".gg.", ".gg."}));
  Canvas trimmed(4, 3);
  // The part starts one column before the picture, so column 0 of the strip lands at x = 1 and x =
  // 0 stays black.
  trimmed.drawPicture({0, 0}, strip, {-1, 0, 1, 1});  // reaches left of the picture
  EXPECT_EQ(rows(trimmed), (Art{".r..", "....", "...."}));
}

TEST(CanvasPicture, StretchDoublesEveryPixelExactly) {
  Canvas canvas(6, 4);
  canvas.stretchPicture({0, 0, 6, 4}, pictureOf(glyph));
  EXPECT_EQ(rows(canvas), (Art{"rrggbb", "rrggbb", "##yyss", "##yyss"}));
}

TEST(CanvasPicture, StretchDropsAndRepeatsWithoutSmoothing) {
  const Picture big = pictureOf({"rrgg##", "rrgg##", "bbyyss", "bbyyss"});
  Canvas down(3, 2);
  down.stretchPicture({0, 0, 3, 2}, big);
  EXPECT_EQ(rows(down), (Art{"rg#", "bys"}));
  Canvas odd(5, 1);
  // The colour change lies at 2.5, and the middle pixel takes the right-hand colour. Choosing the
  // source column as x * 2 / 5 rounded down would give "rrrgg" instead.
  odd.stretchPicture({0, 0, 5, 1}, pictureOf({"rg"}));
  EXPECT_EQ(rows(odd), (Art{"rrggg"}));
}

TEST(CanvasPicture, StretchIsClippedButKeepsItsScale) {
  Canvas canvas(6, 4);
  canvas.clipTo({2, 0, 6, 2});
  // The scale comes from the full 6x4 target, not from the clipped part, so column 2 still shows
  // green.
  canvas.stretchPicture({0, 0, 6, 4}, pictureOf(glyph));
  EXPECT_EQ(rows(canvas), (Art{"..ggbb", "..ggbb", "......", "......"}));
  Canvas shifted(4, 2);
  shifted.stretchPicture({-2, 0, 4, 2}, pictureOf(glyph));
  EXPECT_EQ(rows(shifted), (Art{"ggbb", "yyss"}));
}

TEST(CanvasPicture, TransparentBlitLeavesKeyPixelsOut) {
  const Picture buttons = pictureOf({"oroog", "rrogo"});
  Canvas canvas(3, 2);
  canvas.fillRect({0, 0, 3, 2}, clSilver);
  canvas.drawTransparent({0, 0}, buttons, {0, 0, 3, 2}, rgb(128, 128, 0));
  EXPECT_EQ(rows(canvas), (Art{"srs", "rrs"}));
  // The canvas is not cleared in between, so olive pixels of this second part let the first blit
  // show through, as the red one at (1,1) does.
  canvas.drawTransparent({0, 0}, buttons, {3, 0, 5, 2}, rgb(128, 128, 0));
  EXPECT_EQ(rows(canvas), (Art{"sgs", "grs"}));
}

// The card face control reads the corner colour, draws its picture, and writes
// that colour back into the corners.
TEST(CanvasPicture, CornerCutWithPixelReadBack) {
  Canvas canvas(5, 4);
  canvas.fillRect({0, 0, 5, 4}, clBlue);
  canvas.translate(1, 0);
  // The colour has to be read before the picture covers it. With the origin moved, (0,0) is column
  // 1 of the surface.
  const TColor corner = canvas.pixel(0, 0);
  canvas.drawPicture({0, 0}, pictureOf({"####", "####", "####", "####"}));
  for (Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{3, 3}, Point{2, 3}, Point{3, 2}})
    canvas.setPixel(p.x, p.y, corner);
  canvas.translate(-1, 0);
  EXPECT_EQ(rows(canvas), (Art{"bbb##", "bb###", "b###b", "b##bb"}));
}

}  // namespace
}  // namespace dm::gfx
