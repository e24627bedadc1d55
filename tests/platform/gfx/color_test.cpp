/*
 * Checks how colour numbers are built, resolved and turned into pixels. A TColor holds either a
 * plain colour with red in the lowest byte or a negative number that refers to a table of system
 * colours; values that resolve to neither draw nothing. The table is global state, so the tests
 * that change it use a fixture that restores it afterwards.
 */
#include <gtest/gtest.h>

#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"

namespace dm::gfx {
namespace {

// TearDown also runs after a failed assertion, so a changed table cannot affect later tests.
class SystemColors : public ::testing::Test {
 protected:
  void TearDown() override { resetSystemColors(); }
};

TEST(Color, NamedValuesAreBgrWithRedLowest) {
  EXPECT_EQ(clBlack, 0);
  EXPECT_EQ(clRed, 0x000000FF);
  EXPECT_EQ(clLime, 0x0000FF00);
  EXPECT_EQ(clSilver, 0x00C0C0C0);
  EXPECT_EQ(clWindowText, -9);
  EXPECT_EQ(clBtnFace, -16);
  EXPECT_EQ(clBtnShadow, -17);
  EXPECT_EQ(clBtnHighlight, -21);
  EXPECT_EQ(rgb(1, 2, 3), 0x030201);
  // Pixels hold opaque alpha, then red, green and blue from the top byte down, so red moves from
  // the lowest byte to the third.
  EXPECT_EQ(*toPixel(clRed), 0xFFFF0000u);
  EXPECT_EQ(fromPixel(0xFF112233u), rgb(0x11, 0x22, 0x33));
}

TEST_F(SystemColors, ClassicDesktopValues) {
  const struct {
    TColor color;
    TColor expected;
  } cases[] = {{clBtnFace, rgb(192, 192, 192)},      {clBtnShadow, rgb(128, 128, 128)},
               {clBtnHighlight, rgb(255, 255, 255)}, {clWindowText, rgb(0, 0, 0)},
               {clWindow, rgb(255, 255, 255)},       {clBtnText, rgb(0, 0, 0)},
               {clScrollBar, rgb(192, 192, 192)},    {clInfoBk, rgb(255, 255, 225)}};
  for (const auto& c : cases) EXPECT_EQ(resolveColor(c.color), c.expected) << c.color;
}

TEST_F(SystemColors, UnresolvableValuesDrawNothing) {
  // The last value has a bit set above the three colour bytes, so it is no plain colour either.
  for (TColor c : {clNone, clInvalid, -26, -1000, 0x01000000}) EXPECT_FALSE(resolveColor(c).has_value()) << c;
  Canvas canvas(2, 1);
  canvas.fillRect({0, 0, 2, 1}, clNone);
  canvas.setPixel(1, 0, clInvalid);
  EXPECT_EQ(canvas.pixel(0, 0), clBlack);
  EXPECT_EQ(canvas.pixel(1, 0), clBlack);
}

// A system colour is looked up when it is drawn, not when it is stored.
TEST_F(SystemColors, LookupIsLiveAtDrawTime) {
  Canvas canvas(2, 1);
  const TColor stored = clBtnFace;
  canvas.setPixel(0, 0, stored);
  // Colour -16 refers to table index 15: negate it and subtract one. The pixel already drawn keeps
  // its old value.
  setSystemColor(-clBtnFace - 1, rgb(10, 20, 30));
  canvas.setPixel(1, 0, stored);
  EXPECT_EQ(canvas.pixel(0, 0), rgb(192, 192, 192));
  EXPECT_EQ(canvas.pixel(1, 0), rgb(10, 20, 30));
  EXPECT_EQ(systemColor(15), rgb(10, 20, 30));
  resetSystemColors();
  EXPECT_EQ(resolveColor(clBtnFace), rgb(192, 192, 192));
}

TEST_F(SystemColors, OutOfRangeWritesAreIgnored) {
  // Both indexes lie just outside the table, one at each end. Writes there have no effect, and
  // reading past the end gives clInvalid.
  setSystemColor(-1, clRed);
  setSystemColor(systemColorCount, clRed);
  setSystemColor(15, clBtnShadow);  // a system colour is no table entry
  EXPECT_EQ(resolveColor(clBtnFace), rgb(192, 192, 192));
  EXPECT_EQ(systemColor(systemColorCount), clInvalid);
}

}  // namespace
}  // namespace dm::gfx
