#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/font.h"

namespace dm::gfx {
namespace {

Font arialBold13() { return Font{"Arial", FontStyle::Bold, 13, clRed}; }

TEST(Font, ArialResolvesToTheMetricCompatibleFace) {
  EXPECT_EQ(arialBold13().resolvedFamily(), "Liberation Sans");
  EXPECT_EQ((Font{"arial", FontStyle::Regular, 16, clRed}).resolvedFamily(), "Liberation Sans");
}

TEST(Font, SystemAndDefaultFontIsOneNamedFace) {
  const Font byDefault;
  EXPECT_EQ(byDefault.name, systemFontName);
  EXPECT_EQ(byDefault.height, 13);
  EXPECT_EQ(byDefault.color, clWindowText);
  EXPECT_EQ(byDefault.resolvedFamily(), systemFontName);
  EXPECT_EQ((Font{"System", FontStyle::Regular, 13, clBlack}).resolvedFamily(), systemFontName);
}

// The pay-table labels were laid out from these widths (each label is sized to
// its caption in Arial bold 13 pixels).
TEST(Font, PayTableCaptionsMeasureTheirLabelWidths) {
  const struct {
    const char* caption;
    int labelWidth;
  } cases[] = {{"Royal Flush     2000", 122},   {"Straight Flush   760", 121},      {"Four Of A Kind  520", 122},
               {"Full House         260", 124}, {"Flush                 200", 123}, {"Straight              120", 127},
               {"Three Of A Kind  80", 123},    {"Two Pair             60", 123},   {"Jacks or Better    40", 124}};
  for (const auto& c : cases)
    EXPECT_LE(std::abs(arialBold13().textWidth(c.caption) - c.labelWidth), 3)
        << '"' << c.caption << "\" measures " << arialBold13().textWidth(c.caption);
}

// The lamp button's worked example takes "DEAL" in the system font, bold, 13 pixels
// as 36 pixels wide; the chosen face comes within one pixel of it.
TEST(Font, DealInTheBoldSystemFontIsAboutThirtySixWide) {
  const Font system{std::string(systemFontName), FontStyle::Bold, 13, clRed};
  EXPECT_LE(std::abs(system.textWidth("DEAL") - 36), 1) << system.textWidth("DEAL");
}

TEST(Font, WidthAddsUpWithoutKerningAndHeightFollowsSize) {
  const Font f = arialBold13();
  EXPECT_EQ(f.textWidth(""), 0);
  EXPECT_EQ(f.textWidth("AV"), f.textWidth("A") + f.textWidth("V"));
  EXPECT_EQ(f.textWidth("To"), f.textWidth("T") + f.textWidth("o"));
  EXPECT_GT(f.textWidth("W"), f.textWidth("i"));
  const Font big{"Arial", FontStyle::Bold, 16, clRed};
  EXPECT_GT(big.textHeight(), f.textHeight());
  EXPECT_GE(f.textHeight(), 13);
  EXPECT_LE(f.textHeight(), 17);
  EXPECT_GT(f.ascent(), 0);
  EXPECT_LT(f.ascent(), f.textHeight());
  EXPECT_GT(big.textWidth("Hold"), f.textWidth("Hold"));
}

TEST(Font, BoldIsWiderThanRegularAndStyleMatters) {
  const Font regular{"Arial", FontStyle::Regular, 13, clRed};
  EXPECT_LT(regular.textWidth("Royal Flush     2000"), arialBold13().textWidth("Royal Flush     2000"));
  const Font italic{"Arial", FontStyle::Italic, 13, clRed};
  EXPECT_GT(italic.textWidth("Royal Flush"), 0);
}

TEST(Font, NegativeHeightMeansTheSameCharacterHeight) {
  const Font negative{"Arial", FontStyle::Bold, -13, clRed};
  EXPECT_EQ(negative.textWidth("Royal Flush     2000"), arialBold13().textWidth("Royal Flush     2000"));
}

TEST(Font, UnknownFamilyFallsBackToAnInstalledFace) {
  const Font odd{"No Such Family 12345", FontStyle::Regular, 13, clBlack};
  EXPECT_FALSE(odd.resolvedFamily().empty());
  EXPECT_GT(odd.textWidth("abc"), 0);
}

}  // namespace
}  // namespace dm::gfx
