/*
 * Checks the shapes Canvas draws: filled and outlined rectangles, lines, polylines and rounded
 * rectangles. Many cases draw on a small black canvas and compare its character art, where '#' is
 * white and '.' is black; others compare two canvases or look at single pixels. One rule runs
 * through them: ends are exclusive, so a rectangle leaves out its right column and bottom row and
 * a line leaves out its end point. This lets joined segments meet without drawing the shared
 * corner twice.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "platform/gfx/canvas.h"
#include "tests/platform/gfx/ascii_canvas.h"

namespace dm::gfx {
namespace {

using test::rows;
using Art = std::vector<std::string>;

// Table row shared by the fill and outline tests. The rectangle is given as left, top, right,
// bottom, and the art covers a whole 6x4 canvas.
struct RectCase {
  const char* name;
  Rect rect;
  Art expected;
};

TEST(CanvasFillRect, CoversLeftToRightMinusOneAndTopToBottomMinusOne) {
  // An inverted rectangle draws nothing; its edges are not swapped. Parts beyond the surface are
  // cut off, so coordinates may be negative or too large.
  const RectCase cases[] = {
      {"inner", {1, 1, 4, 3}, {"......", ".###..", ".###..", "......"}},
      {"single pixel", {2, 1, 3, 2}, {"......", "..#...", "......", "......"}},
      {"empty width", {2, 1, 2, 3}, {"......", "......", "......", "......"}},
      {"inverted", {4, 3, 1, 1}, {"......", "......", "......", "......"}},
      {"past every edge", {-3, -2, 9, 9}, {"######", "######", "######", "######"}},
      {"off the surface", {6, 0, 9, 4}, {"......", "......", "......", "......"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 4);
    canvas.fillRect(c.rect, clWhite);
    EXPECT_EQ(rows(canvas), c.expected) << c.name;
  }
}

TEST(CanvasDrawRect, BorderTakesOutlineAndInsideTakesFill) {
  // The border is one pixel wide and is taken from inside the rectangle, so 5x4 leaves 3x2 for the
  // fill. When a side is only one or two pixels long, no inside remains and blue must not appear.
  const RectCase cases[] = {
      {"5x4", {0, 0, 5, 4}, {"rrrrr.", "rbbbr.", "rbbbr.", "rrrrr."}},
      {"2x2 is all border", {1, 1, 3, 3}, {"......", ".rr...", ".rr...", "......"}},
      {"1x3 is all border", {4, 0, 5, 3}, {"....r.", "....r.", "....r.", "......"}},
      {"3x3 has one inside pixel", {2, 0, 5, 3}, {"..rrr.", "..rbr.", "..rrr.", "......"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 4);
    canvas.drawRect(c.rect, clRed, clBlue);
    EXPECT_EQ(rows(canvas), c.expected) << c.name;
  }
}

TEST(CanvasDrawRect, NoFillLeavesTheInsideAlone) {
  Canvas canvas(5, 4);
  // Silver underneath tells an untouched inside from one that was filled with black.
  canvas.fillRect({0, 0, 5, 4}, clSilver);
  canvas.drawRect({0, 0, 5, 4}, clRed, clNone);
  EXPECT_EQ(rows(canvas), (Art{"rrrrr", "rsssr", "rsssr", "rrrrr"}));
}

// The lamp button's face: the black outline of (0,0)-(W-1,H-1) leaves the last
// column and row untouched.
TEST(CanvasDrawRect, LampFaceLeavesLastColumnAndRow) {
  Canvas canvas(6, 5);
  canvas.fillRect({0, 0, 6, 5}, clSilver);
  canvas.drawRect({0, 0, 5, 4}, clBlack, clRed);
  // The black outline shows as '.', while column 5 and row 4 keep their silver.
  EXPECT_EQ(rows(canvas), (Art{".....s", ".rrr.s", ".rrr.s", ".....s", "ssssss"}));
}

// One line from p, which is drawn, to q, which is not, with the resulting 6x4 art.
struct LineCase {
  Point p, q;
  Art expected;
};

TEST(CanvasLine, IncludesStartExcludesEnd) {
  // Swapping the ends of a line moves the missing pixel to the other end. From (0,3) to (4,1), y
  // passes 3, 2.5, 2 and 1.5 and is drawn as 3, 2, 2 and 1, so halves go towards the end here. The
  // far-away end points check that clipping keeps the visible pixels unchanged, and equal end
  // points draw nothing.
  const LineCase cases[] = {
      {{0, 0}, {5, 0}, {"#####.", "......", "......", "......"}},
      {{5, 1}, {0, 1}, {"......", ".#####", "......", "......"}},
      {{1, 0}, {1, 4}, {".#....", ".#....", ".#....", ".#...."}},
      {{2, 3}, {2, 0}, {"......", "..#...", "..#...", "..#..."}},
      {{0, 0}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
      {{3, 3}, {0, 0}, {"......", ".#....", "..#...", "...#.."}},
      {{0, 3}, {4, 1}, {"......", "...#..", ".##...", "#....."}},
      {{2, 2}, {2, 2}, {"......", "......", "......", "......"}},
      {{-3, 1}, {9, 1}, {"......", "######", "......", "......"}},
      {{100000, 2}, {-100000, 2}, {"......", "......", "######", "......"}},
      {{4, 100000}, {4, -100000}, {"....#.", "....#.", "....#.", "....#."}},
      {{-50, -60}, {-10, -1}, {"......", "......", "......", "......"}},
      {{-2, -2}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 4);
    canvas.line(c.p, c.q, clWhite);
    EXPECT_EQ(rows(canvas), c.expected) << "(" << c.p.x << "," << c.p.y << ")->(" << c.q.x << "," << c.q.y << ")";
  }
}

// Any slope: the line has max(|dx|,|dy|) pixels, one per step of the major axis,
// each touching the previous one, starting at P and never reaching Q.
TEST(CanvasLine, EverySlopeIsAConnectedRunOfMajorAxisLength) {
  for (int qx = 0; qx <= 16; ++qx) {
    for (int qy = 0; qy <= 16; ++qy) {
      // The start is the centre of the 17x17 canvas and the ends cover offsets from -8 to 8 both
      // ways, so no pixel is lost to clipping and counting them is exact.
      const Point p{8, 8}, q{qx, qy};
      Canvas canvas(17, 17);
      canvas.line(p, q, clWhite);
      std::set<std::pair<int, int>> lit;
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x)
          if (canvas.pixel(x, y) == clWhite) lit.insert({x, y});
      const int steps = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y));
      ASSERT_EQ(static_cast<int>(lit.size()), steps) << qx << "," << qy;
      // With both ends equal nothing is lit, so the check below for a lit start would fail.
      if (steps == 0) continue;
      EXPECT_TRUE(lit.count({p.x, p.y})) << qx << "," << qy;
      EXPECT_FALSE(lit.count({q.x, q.y})) << qx << "," << qy;
      for (auto [x, y] : lit) {
        // The start passes at once. Another pixel needs a lit pixel, or the undrawn end, among the
        // eight around it. The offset (0,0) is left out, because a pixel would otherwise count as
        // its own neighbour.
        bool neighbour = (x == p.x && y == p.y);
        for (int dy = -1; dy <= 1 && !neighbour; ++dy)
          for (int dx = -1; dx <= 1 && !neighbour; ++dx)
            neighbour = (dx || dy) && (lit.count({x + dx, y + dy}) || (x + dx == q.x && y + dy == q.y));
        EXPECT_TRUE(neighbour) << "isolated pixel " << x << "," << y << " on line to " << qx << "," << qy;
      }
    }
  }
}

// The panel's bevel ring from corner (l,t) to (r,b): the first polyline draws the
// left column from b up to t+1 and the top row from l to r-1; the second the right
// column from t to b-1 and the bottom row from r down to l+1.
TEST(CanvasPolyline, BevelRingCornersBelongToTheRightHalf) {
  Canvas canvas(6, 5);
  const int l = 0, t = 0, r = 5, b = 4;
  const Point first[] = {{l, b}, {l, t}, {r, t}};
  const Point second[] = {{r, t}, {r, b}, {l, b}};
  canvas.polyline(first, clWhite);
  // The two calls light nine pixels each of the eighteen in the ring and share none, so the art
  // does not depend on which comes first.
  canvas.polyline(second, clRed);
  EXPECT_EQ(rows(canvas), (Art{"#####r", "#....r", "#....r", "#....r", "#rrrrr"}));
}

TEST(CanvasPolyline, LastPointStaysUndrawn) {
  Canvas canvas(4, 4);
  // Inner points are drawn as the start of the next segment, so only the final (3,3) stays black.
  const Point pts[] = {{0, 3}, {0, 0}, {3, 0}, {3, 3}};
  canvas.polyline(pts, clWhite);
  EXPECT_EQ(canvas.pixel(3, 3), clBlack);
  EXPECT_EQ(rows(canvas), (Art{"####", "#..#", "#..#", "#..."}));
  // A single point makes no segment, so nothing is drawn.
  const Point single[] = {{1, 1}};
  canvas.polyline(single, clRed);
  EXPECT_EQ(canvas.pixel(1, 1), clBlack);
}

// A clipped polyline draws exactly the unclipped one's pixels inside the clip,
// whether it crosses the clip, lies inside it or misses it.
TEST(CanvasPolyline, ClippedPolylineMatchesTheUnclippedOneInsideTheClip) {
  // The first point is repeated to close the ring. The last segment leaves it out, but the first
  // segment has already drawn it.
  const std::vector<Point> ring = {{2, 17}, {2, 2}, {17, 2}, {17, 17}, {2, 17}};
  // In order: the whole surface, a band across two sides, a single row, one corner, an area inside
  // the ring that touches no line, and a strip to the right of it.
  const Rect clips[] = {{0, 0, 20, 20},   {5, 0, 12, 20}, {0, 10, 20, 11},
                        {16, 16, 20, 20}, {6, 6, 12, 12}, {18, 0, 20, 20}};
  Canvas whole(20, 20);
  whole.polyline(ring, clWhite);
  for (const Rect& clip : clips) {
    Canvas clipped(20, 20);
    clipped.clipTo(clip);
    clipped.polyline(ring, clWhite);
    // The copy is used because Canvas::pixel gives clInvalid outside the clip, where this test
    // expects black.
    const Picture got = clipped.toPicture();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const TColor want = clip.contains({x, y}) ? whole.pixel(x, y) : clBlack;
        ASSERT_EQ(got.colorAt(x, y), want) << x << "," << y << " clip " << clip.left << "," << clip.top;
      }
  }
}

TEST(CanvasRoundRect, CornersCutEdgesAndInsideFilled) {
  Canvas canvas(12, 8);
  canvas.fillRect({0, 0, 12, 8}, clSilver);
  canvas.roundRect({0, 0, 12, 8}, 6, 6, clRed, clBlue);
  // The exact curve is not fixed here. The checks cover its symmetry, a cut corner pixel, the
  // straight edges and the inside.
  const auto art = rows(canvas);
  // Symmetric in both directions.
  for (int y = 0; y < 8; ++y) {
    std::string reversed(art[y].rbegin(), art[y].rend());
    EXPECT_EQ(art[y], reversed) << "row " << y;
    EXPECT_EQ(art[y], art[7 - y]) << "row " << y;
  }
  EXPECT_EQ(art[0][0], 's');
  EXPECT_EQ(art[0][6], 'r');
  EXPECT_EQ(art[4][0], 'r');
  EXPECT_EQ(art[4][6], 'b');
  // The outline is closed: every row has outline at both ends, no fill touches the silver.
  for (int y = 0; y < 8; ++y) {
    // The first pixel that is not silver must be outline. The mirror check above extends this to
    // the right end of the row.
    const auto first = art[y].find_first_not_of('s');
    ASSERT_NE(first, std::string::npos) << y;
    EXPECT_EQ(art[y][first], 'r') << "row " << y;
  }
}

TEST(CanvasRoundRect, ClippedRowsMatchTheUnclippedShape) {
  Canvas whole(12, 8), part(12, 8);
  whole.roundRect({0, 0, 12, 8}, 6, 6, clRed, clBlue);
  // The clip starts at row 2, inside the height of the corners. The curve must still be worked out
  // from the full rectangle, or new corners would appear at the edge of the clip.
  part.clipTo({0, 2, 12, 7});
  part.roundRect({0, 0, 12, 8}, 6, 6, clRed, clBlue);
  const auto a = rows(whole), b = rows(part);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(b[y], y >= 2 && y < 7 ? a[y] : std::string(12, '.')) << "row " << y;
}

TEST(CanvasRoundRect, ZeroEllipseIsAPlainRectangle) {
  Canvas a(7, 5), b(7, 5);
  a.roundRect({1, 1, 6, 5}, 0, 0, clRed, clBlue);
  b.drawRect({1, 1, 6, 5}, clRed, clBlue);
  EXPECT_EQ(rows(a), rows(b));
}

}  // namespace
}  // namespace dm::gfx
