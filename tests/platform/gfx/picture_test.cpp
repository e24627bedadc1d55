#include <gtest/gtest.h>

#include "platform/gfx/picture.h"
#include "tests/platform/gfx/ascii_canvas.h"

namespace dm::gfx {
namespace {

TEST(Picture, SizeFillAndBounds) {
  const Picture p(3, 2, clRed);
  EXPECT_FALSE(p.empty());
  EXPECT_EQ(p.bounds(), (Rect{0, 0, 3, 2}));
  EXPECT_EQ(p.colorAt(2, 1), clRed);
  EXPECT_EQ(p.colorAt(3, 1), clInvalid);
  EXPECT_EQ(p.colorAt(-1, 0), clInvalid);
  EXPECT_TRUE(Picture().empty());
  EXPECT_TRUE(Picture(0, 5).empty());
  EXPECT_TRUE(Picture(-3, 5).empty());
  EXPECT_EQ(Picture(-3, 5).width(), 0);
}

TEST(Picture, GreyedGlyphIsEmbossedShadowOnKey) {
  const TColor key = rgb(128, 128, 0);
  const Picture glyph = test::pictureOf({"ooo", "o.o", "oyo", "ooo"});
  const Picture grey = greyed(glyph, key);
  ASSERT_EQ(grey.width(), 3);
  // The dark pixel becomes shadow, its highlight lands one down and right;
  // the light pixel disappears into the key.
  EXPECT_EQ(grey.colorAt(1, 1), rgb(128, 128, 128));
  EXPECT_EQ(grey.colorAt(2, 2), rgb(255, 255, 255));
  EXPECT_EQ(grey.colorAt(1, 2), key);
  EXPECT_EQ(grey.colorAt(0, 0), key);
  EXPECT_EQ(grey.colorAt(2, 3), key);
}

}  // namespace
}  // namespace dm::gfx
