/*
 * Checks the state a Canvas carries from call to call: the origin, the clip, and the stack used by
 * save and restore. It also checks canvases that draw straight into pixels owned by someone else.
 * translate shifts the coordinates of later calls, and clipTo intersects the current clip with a
 * rectangle given in those shifted coordinates. A wider clip comes back through restore, or when a
 * CanvasSaver leaves its scope.
 */
#include <gtest/gtest.h>

#include "platform/gfx/canvas.h"
#include "tests/platform/gfx/ascii_canvas.h"

namespace dm::gfx {
namespace {

using test::rows;
using Art = std::vector<std::string>;

TEST(CanvasState, OriginMovesDrawingAndClipLimitsIt) {
  Canvas canvas(6, 4);
  canvas.translate(2, 1);
  // Because the origin moved first, this clip covers columns 2 to 4 and rows 1 to 2 of the
  // surface. clipRect reports it relative to the origin again.
  canvas.clipTo({0, 0, 3, 2});
  canvas.fillRect({-5, -5, 50, 50}, clWhite);
  EXPECT_EQ(rows(canvas), (Art{"......", "..###.", "..###.", "......"}));
  EXPECT_EQ(canvas.clipRect(), (Rect{0, 0, 3, 2}));
  EXPECT_EQ(canvas.origin(), (Point{2, 1}));
}

TEST(CanvasState, ClipNarrowsOnlyAndStaysInsideTheSurface) {
  Canvas canvas(6, 4);
  canvas.clipTo({-10, -10, 100, 100});
  EXPECT_EQ(canvas.clipRect(), (Rect{0, 0, 6, 4}));
  canvas.clipTo({1, 1, 5, 3});
  // Intersecting {1,1,5,3} with {3,0,9,9} leaves {3,1,5,3}. The later {0,0,1,1} does not overlap
  // that, so the clip becomes empty and drawing has no effect.
  canvas.clipTo({3, 0, 9, 9});
  EXPECT_EQ(canvas.clipRect(), (Rect{3, 1, 5, 3}));
  canvas.clipTo({0, 0, 1, 1});
  EXPECT_TRUE(canvas.clipRect().empty());
  canvas.fillRect({0, 0, 6, 4}, clWhite);
  EXPECT_EQ(rows(canvas), (Art{"......", "......", "......", "......"}));
}

TEST(CanvasState, RestoreBringsBackOriginAndClipInNestedOrder) {
  Canvas canvas(8, 4);
  EXPECT_TRUE(canvas.balanced());
  canvas.save();
  canvas.translate(1, 0);
  canvas.clipTo({0, 0, 4, 4});
  canvas.save();
  canvas.translate(2, 1);
  canvas.clipTo({0, 0, 1, 1});
  EXPECT_EQ(canvas.saveDepth(), 2);
  // The translations add up to (3,1) and the clip is one pixel, so this large fill lights a single
  // red pixel.
  canvas.fillRect({0, 0, 8, 8}, clRed);
  canvas.restore();
  EXPECT_EQ(canvas.origin(), (Point{1, 0}));
  // The outer clip is four wide from column 1, so the white run covers columns 1 to 4.
  canvas.fillRect({0, 3, 8, 4}, clWhite);
  canvas.restore();
  EXPECT_TRUE(canvas.balanced());
  canvas.checkBalanced();
  EXPECT_EQ(rows(canvas), (Art{"........", "...r....", "........", ".####..."}));
}

TEST(CanvasState, SaverRestoresOnScopeExit) {
  Canvas canvas(4, 4);
  {
    CanvasSaver saver(canvas);
    canvas.translate(3, 3);
    canvas.clipTo({0, 0, 1, 1});
  }
  EXPECT_TRUE(canvas.balanced());
  EXPECT_EQ(canvas.origin(), (Point{0, 0}));
  EXPECT_EQ(canvas.clipRect(), (Rect{0, 0, 4, 4}));
}

#ifndef NDEBUG
TEST(CanvasStateDeathTest, UnbalancedPaintIsCaughtInDebugBuilds) {
  // This style runs the death test in a newly started copy of the test program instead of relying
  // on a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Canvas canvas(2, 2);
        canvas.save();
        canvas.checkBalanced();
      },
      "non-empty");
}
#endif

TEST(CanvasView, DrawsIntoForeignPixelsWithStride) {
  // Rows are five pixels apart but the view is three wide, so the last two of each row must stay
  // blue.
  std::vector<Pixel> buffer(5 * 3, pixelOf(0, 0, 255));
  Canvas view(buffer.data(), 3, 3, 5);
  view.fillRect({0, 0, 3, 3}, clWhite);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(buffer[y * 5 + x], x < 3 ? pixelOf(255, 255, 255) : pixelOf(0, 0, 255)) << x << "," << y;
}

TEST(CanvasView, OverPictureChangesThePicture) {
  Picture picture(3, 2, clBlack);
  {
    Canvas view(picture);
    view.setPixel(2, 1, clRed);
  }
  EXPECT_EQ(picture.colorAt(2, 1), clRed);
  EXPECT_EQ(picture.colorAt(0, 0), clBlack);
}

TEST(CanvasPixel, ReadOutsideClipIsInvalidAndWriteThereIsIgnored) {
  Canvas canvas(4, 4);
  canvas.fillRect({0, 0, 4, 4}, clSilver);
  canvas.translate(1, 1);
  canvas.clipTo({0, 0, 2, 2});
  // Coordinates are relative to the origin at (1,1). (2,0) is on the surface but outside the clip,
  // and so reads as invalid.
  struct Case {
    int x, y;
    TColor expected;
  } cases[] = {{0, 0, clSilver},   {1, 1, clSilver},  {2, 0, clInvalid},
               {-1, 0, clInvalid}, {0, 2, clInvalid}, {100, 100, clInvalid}};
  for (const auto& c : cases) EXPECT_EQ(canvas.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  canvas.setPixel(2, 2, clRed);
  canvas.setPixel(-1, -1, clRed);
  canvas.setPixel(1, 0, clRed);
  EXPECT_EQ(rows(canvas), (Art{"ssss", "ssrs", "ssss", "ssss"}));
}

}  // namespace
}  // namespace dm::gfx
