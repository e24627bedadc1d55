/*
 * Checks the boxes lampLineBoxes returns for the lines of a caption, one entry for each width
 * passed in. A table of cases feeds one parameterised test, which compares the whole list at once,
 * so the order and number of entries count as well as the edges. With d at 0, a line that fits
 * gets a box one less wide than itself: 36 on a face of 97 is centred from (97 - 36) / 2 = 30 to
 * 65.
 */
#include "dealdesk/controls/lamp_text_layout.h"

#include <gtest/gtest.h>

namespace dm {
namespace {

using Boxes = std::vector<std::optional<gfx::Rect>>;

struct LayoutCase {
  // Used as the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  int W, H, d, L;
  std::vector<int> widths;
  TAlignStyle align;
  // Holds one entry for each width, in the same order; a line that gets no box keeps its place as
  // nullopt.
  Boxes expected;
};

class LampTextLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LampTextLayoutTest, BoxesFollowTheBlockRules) {
  const auto& c = GetParam();
  EXPECT_EQ(lampLineBoxes(c.W, c.H, c.d, c.L, c.widths, c.align), c.expected);
}

// Ten widths of 20. The parentheses matter: braces would make a list of the two widths 10 and 20.
const std::vector<int> kTenLines(10, 20);

// In the Up and Down pairs, going from d 0 to 2 moves the left edge by 4 but the right edge by
// only 2, as in 30 to 34 and 65 to 67, so the box also becomes narrower.
INSTANTIATE_TEST_SUITE_P(
    Cases, LampTextLayoutTest,
    ::testing::Values(
        // The game's Deal/Draw button with its 36-pixel caption.
        LayoutCase{"DealOrDrawUp", 97, 41, 0, 17, {36}, TAlignStyle::Center, {gfx::Rect{30, 15, 65, 31}}},
        LayoutCase{"DealOrDrawDown", 97, 41, 2, 17, {36}, TAlignStyle::Center, {gfx::Rect{34, 19, 67, 35}}},
        LayoutCase{"LeftUp", 97, 41, 0, 17, {36}, TAlignStyle::AlignLeft, {gfx::Rect{3, 15, 38, 31}}},
        LayoutCase{"LeftDown", 97, 41, 2, 17, {36}, TAlignStyle::AlignLeft, {gfx::Rect{7, 19, 40, 35}}},
        LayoutCase{"RightUp", 97, 41, 0, 17, {36}, TAlignStyle::AlignRight, {gfx::Rect{58, 15, 93, 31}}},
        LayoutCase{"TwoLinesAreOneCentredBlock",
                   97,
                   64,
                   0,
                   17,
                   {36, 20},
                   TAlignStyle::Center,
                   {gfx::Rect{30, 18, 65, 34}, gfx::Rect{38, 35, 57, 51}}},
        // Ten lines on a 41-pixel face: the block is cut to the face, the
        // second line is shortened and the rest are below the face.
        LayoutCase{"TenLinesUp",
                   97,
                   41,
                   0,
                   17,
                   kTenLines,
                   TAlignStyle::Center,
                   {gfx::Rect{38, 6, 57, 22}, gfx::Rect{38, 23, 57, 37}, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        LayoutCase{"TenLinesDown",
                   97,
                   41,
                   2,
                   17,
                   kTenLines,
                   TAlignStyle::Center,
                   {gfx::Rect{42, 11, 59, 27}, gfx::Rect{42, 28, 59, 37}, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        // Too wide for the face: starts at the left margin whatever the alignment.
        LayoutCase{"WideLineUp", 97, 41, 0, 17, {200}, TAlignStyle::AlignRight, {gfx::Rect{3, 15, 93, 31}}},
        LayoutCase{"WideLineDown", 97, 41, 2, 17, {200}, TAlignStyle::Center, {gfx::Rect{7, 19, 95, 35}}},
        LayoutCase{"NoLines", 97, 41, 0, 17, {}, TAlignStyle::Center, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm
