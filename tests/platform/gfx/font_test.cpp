#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "platform/gfx/font.h"
#include "platform/gfx/font_engine.h"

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

// A store made with the fonts a window will draw with has their faces open and
// their printable glyphs rendered before anything is looked up, each font once
// however often it was named, and they are the very faces a store without the
// list opens when they are first asked for; from the helper process they come
// without their files open here, until a glyph they did not bring is drawn.
TEST(FaceStore, OpensTheNamedFontsAheadAsTheyWouldBeOpenedLater) {
  using detail::FirstFonts;
  const Font title{std::string(systemFontName), FontStyle::Bold, 26, clWhite};
  const Font line{"system", FontStyle::Regular, 13, clBlack};
  const Font lineInk{"System", FontStyle::Regular, 13, clRed};  // the same face: colour and case aside
  for (FirstFonts where : {FirstFonts::InHelper, FirstFonts::Here}) {
    SCOPED_TRACE(where == FirstFonts::InHelper ? "in the helper process" : "here");
    detail::FaceStore prepared({title, line, lineInk, title}, where);
    detail::FaceStore later({}, FirstFonts::Here);
    EXPECT_EQ(prepared.size(), 2u);
    EXPECT_EQ(later.size(), 0u);

    for (const Font& font : {title, line}) {
      detail::SizedFace* early = prepared.face(font);
      detail::SizedFace* lazy = later.face(font);
      ASSERT_NE(early, nullptr);
      ASSERT_NE(lazy, nullptr);
      EXPECT_FALSE(lazy->rendered('Q')) << "a face looked up later renders its glyphs as they are drawn";
      EXPECT_EQ(early->fileOpen(), where == FirstFonts::Here);
      EXPECT_EQ(early->ascent(), lazy->ascent());
      EXPECT_EQ(early->descent(), lazy->descent());
      EXPECT_EQ(early->family(), lazy->family());
      for (int code = 0x20; code <= 0xe9; ++code) {
        const auto c = static_cast<unsigned char>(code);
        if (code < 0x7f) {
          ASSERT_TRUE(early->rendered(c)) << "glyph " << code << " of " << font.height;
        }
        const detail::Glyph& a = early->glyph(c);
        const detail::Glyph& b = lazy->glyph(c);
        EXPECT_EQ(std::tie(a.left, a.top, a.width, a.rows, a.advance),
                  std::tie(b.left, b.top, b.width, b.rows, b.advance))
            << "glyph " << code;
        EXPECT_EQ(a.coverage, b.coverage) << "glyph " << code;
      }
      EXPECT_TRUE(early->fileOpen()) << "drawing a glyph beyond the printable ones opens the file";
    }
    EXPECT_EQ(prepared.size(), 2u) << "a named font is not opened again";
    EXPECT_NE(prepared.face(Font{std::string(systemFontName), FontStyle::Italic, 20, clBlack}), nullptr);
    EXPECT_EQ(prepared.size(), 3u);
  }
}

}  // namespace
}  // namespace dm::gfx
