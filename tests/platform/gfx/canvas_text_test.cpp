/*
 * Checks that text drawn by Canvas agrees with what Font measures, so a layout computed from
 * textWidth and textHeight fits the result. Exact glyph shapes are not fixed: the tests look at
 * the box around the ink, compare pictures drawn in two ways, or examine single pixels. Red text
 * on black or blue lets inkBox find what was drawn by looking for pixels that differ from the
 * background.
 */
#include <gtest/gtest.h>

#include "platform/gfx/canvas.h"
#include "tests/platform/gfx/ascii_canvas.h"

namespace dm::gfx {
namespace {

const Font arial{"Arial", FontStyle::Bold, 13, clRed};

// Bounding box of the pixels that differ from `background`.
Rect inkBox(const Canvas& c, TColor background) {
  // The box starts inside out, so the first differing pixel sets all four edges. If there is none
  // it stays that way and counts as empty.
  Rect box{c.width(), c.height(), 0, 0};
  // Raw pixels are read row by row with the stride, so neither the origin nor the clip of the
  // canvas can hide ink.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (fromPixel(c.pixels()[y * c.stride() + x]) != background) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        // Right and bottom are exclusive, hence the added one.
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

TEST(CanvasText, InkStaysInsideTheMeasuredCell) {
  for (const char* text : {"Royal Flush     2000", "Hold", "DEAL", "Jacks or Better    40", "gjpqy"}) {
    Canvas canvas(200, 40);
    canvas.textOut({10, 10}, text, arial);
    const Rect ink = inkBox(canvas, clBlack);
    const int w = arial.textWidth(text);
    // One pixel of tolerance on either side allows a glyph to reach slightly beyond its advance.
    EXPECT_GE(ink.left, 10 - 1) << text;
    EXPECT_LE(ink.right, 10 + w + 1) << text;
    // This is the check that a blank canvas fails: its inside-out box would satisfy the other
    // bounds.
    EXPECT_GT(ink.right - ink.left, w / 2) << text;
    EXPECT_GE(ink.top, 10) << text;
    EXPECT_LE(ink.bottom, 10 + arial.textHeight()) << text;
  }
}

// Drawing "AB" equals drawing "A" and then "B" where "A"'s measured width ends:
// measuring and drawing share one set of metrics.
TEST(CanvasText, MeasuringUsesTheDrawingAdvances) {
  for (const char* text : {"Royal Flush", "Straight  120", "Top Ten"}) {
    Canvas whole(160, 30), pieces(160, 30);
    whole.textOut({3, 5}, text, arial);
    int x = 3;
    // Each character starts where the widths before it add up to. This matches the whole string
    // only while no kerning is applied between pairs.
    for (const char* p = text; *p; ++p) {
      pieces.textOut({x, 5}, std::string_view(p, 1), arial);
      x += arial.textWidth(std::string_view(p, 1));
    }
    EXPECT_TRUE(whole.toPicture() == pieces.toPicture()) << text;
    EXPECT_EQ(x - 3, arial.textWidth(text));
  }
}

TEST(CanvasText, HintedStemsHaveFullInkPixels) {
  Canvas canvas(30, 30);
  canvas.textOut({5, 5}, "lIH", arial);
  // Smoothed edges blend red with the black background and do not count, so this number grows only
  // with pixels fully covered by ink.
  int full = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) full += canvas.pixel(x, y) == clRed;
  EXPECT_GT(full, 20);
}

TEST(CanvasText, TransparentKeepsBackgroundAndOpaqueFillsTheCell) {
  Canvas transparent(80, 30), opaque(80, 30);
  transparent.fillRect({0, 0, 80, 30}, clBlue);
  opaque.fillRect({0, 0, 80, 30}, clBlue);
  transparent.textOut({4, 4}, "Hold", arial);
  opaque.textOut({4, 4}, "Hold", arial, TextBackground::Opaque, clBlack);
  const Rect cell = Rect::sized(4, 4, arial.textWidth("Hold"), arial.textHeight());
  EXPECT_EQ(transparent.pixel(cell.left, cell.top), clBlue);
  EXPECT_EQ(opaque.pixel(cell.left, cell.top), clBlack);
  EXPECT_EQ(opaque.pixel(cell.right - 1, cell.bottom - 1), clBlack);
  // The cell excludes its right column and bottom row, so the pixel diagonally past the last one
  // stays blue.
  EXPECT_EQ(opaque.pixel(cell.right, cell.bottom), clBlue);
  EXPECT_EQ(opaque.pixel(cell.left - 1, cell.top), clBlue);
  // A box that equals its own intersection with another lies inside it, so the transparent ink
  // must fall within the opaque result.
  EXPECT_EQ(inkBox(transparent, clBlue), inkBox(opaque, clBlue).intersected(inkBox(transparent, clBlue)));
}

TEST(CanvasText, TextRectClipsAndOpaqueFillsTheWholeClip) {
  const Rect box{20, 8, 40, 20};
  Canvas canvas(80, 30);
  canvas.fillRect({0, 0, 80, 30}, clBlue);
  // The text starts left of and above the box, so its beginning is cut off. The black fill has to
  // cover the box, not the text cell.
  canvas.textRect(box, {15, 6}, "Royal Flush", arial, TextBackground::Opaque, clBlack);
  // textRect narrows the clip for its own use and must put it back. The loop below depends on
  // this, since pixels outside a remaining clip would read as clInvalid, not blue.
  EXPECT_TRUE(canvas.balanced());
  bool inkInside = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      const TColor c = canvas.pixel(x, y);
      if (!box.contains({x, y})) {
        ASSERT_EQ(c, clBlue) << "drawn outside the clip at " << x << "," << y;
      } else {
        ASSERT_NE(c, clBlue) << "clip not filled at " << x << "," << y;
        inkInside = inkInside || c != clBlack;
      }
    }
  EXPECT_TRUE(inkInside);
}

TEST(CanvasText, TextFollowsOriginAndClipAndFontColour) {
  Canvas direct(60, 30), moved(60, 30);
  direct.textOut({12, 7}, "Hi", arial);
  // The moved origin (10,5) plus (2,2) gives the same (12,7) as the direct call.
  moved.translate(10, 5);
  moved.textOut({2, 2}, "Hi", arial);
  EXPECT_TRUE(direct.toPicture() == moved.toPicture());
  Canvas clipped(60, 30);
  clipped.clipTo({0, 0, 0, 0});
  clipped.textOut({12, 7}, "Hi", arial);
  EXPECT_TRUE(inkBox(clipped, clBlack).empty());
  Font none = arial;
  // A font colour of clNone leaves no ink, just as the empty clip above does.
  none.color = clNone;
  Canvas invisible(60, 30);
  invisible.textOut({12, 7}, "Hi", none);
  EXPECT_TRUE(inkBox(invisible, clBlack).empty());
}

// The panel's caption: centred vertically, placed left, centre or right, clipped.
TEST(CanvasText, AlignedTextIsPlacedAsTextRectWouldPlaceIt) {
  const Rect box{5, 2, 95, 30};
  const char* text = "Hold";
  // Integer division rounds the upper margin down: a text height of 15 would give 2 + (28 - 15) /
  // 2 = 8.
  const int w = arial.textWidth(text), top = box.top + (box.height() - arial.textHeight()) / 2;
  const struct {
    TextAlign align;
    int left;
  } cases[] = {{TextAlign::Left, box.left},
               {TextAlign::Center, box.left + (box.width() - w) / 2},
               {TextAlign::Right, box.right - w}};
  for (const auto& c : cases) {
    Canvas aligned(100, 32), placed(100, 32);
    aligned.textAligned(box, text, arial, c.align);
    placed.textRect(box, {c.left, top}, text, arial);
    EXPECT_TRUE(aligned.toPicture() == placed.toPicture()) << static_cast<int>(c.align);
    // Two blank canvases would also be equal, so this makes sure that something was drawn.
    EXPECT_FALSE(inkBox(aligned, clBlack).empty());
  }
  Canvas narrow(40, 20);
  // The text is wider than this ten-pixel box, so centring makes it stick out on both sides and
  // the clip has to cut it.
  narrow.textAligned({10, 0, 20, 20}, "Royal Flush", arial, TextAlign::Center);
  const Rect ink = inkBox(narrow, clBlack);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 20);
}

TEST(CanvasText, SameTextDrawsTheSamePixelsEveryTime) {
  Canvas a(120, 24), b(120, 24);
  a.textOut({1, 1}, "Four Of A Kind  520", arial);
  b.textOut({1, 1}, "Four Of A Kind  520", arial);
  EXPECT_TRUE(a.toPicture() == b.toPicture());
}

}  // namespace
}  // namespace dm::gfx
