/*
 * Checks that a dialog template survives its two forms: the text that people write and the binary
 * that gets stored. Dialog 18 is built by hand in expectedDialog18 and serves as the reference for
 * the text parser, the lookup by id and the binary round trip. The other tests feed small literals
 * to the parser, the decoder and the unit conversion, mostly at their limits. Parsing and decoding
 * report failure through an empty result, and the parser also fills an error string.
 */
#include "platform/res/dialog_template.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/res/test_files.h"

namespace dm::res {
namespace {

std::string dialog18Text() {
  const auto bytes = test::readBytes(DM_RES_DIALOG18);
  return {bytes.begin(), bytes.end()};
}

// Dialog 18 control by control, in template (and tab) order.
DialogTemplate expectedDialog18() {
  constexpr std::uint32_t child = dsChild | dsVisible;
  constexpr std::uint32_t edit = child | dsBorder | dsTabStop | dsReadOnly;
  DialogTemplate d;
  d.rect = {141, 34, 145, 219};
  d.style = dsPopup | dsVisible | dsCaption | dsSysMenu | dsModalFrame;
  d.className = "bordlg";
  d.caption = "Video Poker Top Ten";
  d.fontName = "MS Sans Serif";
  d.pointSize = 8;
  d.controls.push_back({"BorShade", -1, {0, 188, 145, 3}, child | 2, ""});
  d.controls.push_back({"BorBtn", 1, {54, 192, 37, 25}, child | dsTabStop | dsDefPushButton, ""});
  // Ten rows, 14 units apart: k = 0 gives id 600 at y 19, k = 9 gives id 609 at y 19 + 126 = 145.
  // The next loop repeats the same rows with ids 610 to 619.
  for (std::int16_t k = 0; k < 10; ++k) {
    d.controls.push_back({"edit", 600 + k, {25, static_cast<std::int16_t>(19 + 14 * k), 57, 14}, edit, ""});
  }
  for (std::int16_t k = 0; k < 10; ++k) {
    d.controls.push_back({"edit", 610 + k, {83, static_cast<std::int16_t>(19 + 14 * k), 49, 14}, edit, ""});
  }
  d.controls.push_back({"BorShade", -1, {8, 7, 132, 180}, child | 1, ""});
  d.controls.push_back({"static", -1, {28, 9, 52, 8}, child | dsCenter, "Handle"});
  d.controls.push_back({"static", -1, {92, 9, 25, 8}, child | dsCenter, "Score"});
  for (std::int16_t k = 0; k < 10; ++k) {
    // The row numbers "1" to "10" sit one unit lower than the edit fields beside them, at y 20 to
    // 146.
    d.controls.push_back(
        {"static", -1, {13, static_cast<std::int16_t>(20 + 14 * k), 11, 14}, child | dsCenter, std::to_string(k + 1)});
  }
  return d;
}

TEST(DialogTemplate, TextOfDialog18DescribesItExactly) {
  std::string error;
  const auto parsed = parseDialogText(dialog18Text(), error);
  ASSERT_TRUE(parsed) << error;
  const auto expected = expectedDialog18();
  EXPECT_EQ(parsed->rect, expected.rect);
  // Written as a number so that the style constants are checked too: popup 0x80000000, visible
  // 0x10000000, caption 0x00C00000, system menu 0x00080000 and modal frame 0x80 add up to this
  // value.
  EXPECT_EQ(parsed->style, 0x90C80080u);
  // The counts must agree before the loop indexes both lists. Comparing control by control names
  // the one that differs, which the whole comparison below cannot do.
  ASSERT_EQ(parsed->controls.size(), expected.controls.size());
  for (std::size_t i = 0; i < expected.controls.size(); ++i) {
    EXPECT_EQ(parsed->controls[i], expected.controls[i]) << "control " << i;
  }
  EXPECT_EQ(*parsed, expected);
}

TEST(DialogTemplate, ControlsAreFoundById) {
  const auto d = expectedDialog18();
  ASSERT_NE(d.control(609), nullptr);
  EXPECT_EQ(d.control(609)->rect.y, 145);
  EXPECT_EQ(d.control(619)->rect, (DialogRect{83, 145, 49, 14}));
  EXPECT_EQ(d.control(1)->className, "BorBtn");
  // The ids end at 619, so 620 is the first one past them and must give null, not a neighbour.
  EXPECT_EQ(d.control(620), nullptr);
}

TEST(DialogTemplate, DialogUnitsMapToPixelsByEdges) {
  // Each edge is scaled and rounded, then the size is taken as the difference. With base 6 x 13, x
  // 141 becomes 141 * 6 / 4 = 211.5, rounded to 212, and the right edge 286 becomes 429, so the
  // width is 217. Scaling the width 145 alone would give 217.5 and could round to 218, leaving
  // touching controls a pixel apart or overlapping.
  const struct {
    DialogRect rect;
    int baseX, baseY;
    PixelRect pixels;
  } cases[] = {
      {{141, 34, 145, 219}, 4, 8, {141, 34, 145, 219}}, {{141, 34, 145, 219}, 6, 13, {212, 55, 217, 356}},
      {{25, 19, 57, 14}, 6, 13, {38, 31, 85, 23}},      {{83, 19, 49, 14}, 6, 13, {125, 31, 73, 23}},
      {{-2, -3, 4, 6}, 6, 13, {-3, -5, 6, 10}},         {{0, 0, 0, 0}, 6, 13, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto p = toPixels(c.rect, c.baseX, c.baseY);
    EXPECT_EQ(p, c.pixels) << c.rect.x << "," << c.rect.y << " -> " << p.left << "," << p.top << " " << p.width << "x"
                           << p.height;
  }
}

TEST(DialogTemplate, BinaryFormRoundTrips) {
  const auto d = expectedDialog18();
  const auto bytes = encodeDialogTemplate(d);
  EXPECT_EQ(decodeDialogTemplate(bytes), d);
  DialogTemplate odd;
  // Extremes of the signed 16-bit range, where a lost sign or a widened field would show after the
  // round trip.
  odd.rect = {-5, -32768, 0, 32767};
  odd.style = 0xFFFFFFFF;
  // The explicit length 3 keeps the zero byte inside the text; a plain literal would stop at "a".
  // The binary form must therefore not cut a text at its first zero.
  odd.controls.push_back({"", 65535, {-1, -1, 1, 1}, 0, std::string("a\0b", 3)});
  EXPECT_EQ(decodeDialogTemplate(encodeDialogTemplate(odd)), odd);
}

TEST(DialogTemplate, TruncatedOrPaddedBinaryIsRefused) {
  const auto bytes = encodeDialogTemplate(expectedDialog18());
  // Each proper prefix is tried, the empty one included, so the decoder has to check its bounds
  // before every field it reads.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(decodeDialogTemplate(std::span(bytes).first(size))) << size;
  }
  // One spare byte at the end is refused as well: the template must use up its input exactly.
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(decodeDialogTemplate(longer));
  auto manyControls = bytes;
  // The remaining bytes are untouched, so the refusal has to come from these two being 0xFF.
  manyControls[6] = 0xFF;
  manyControls[7] = 0xFF;
  EXPECT_FALSE(decodeDialogTemplate(manyControls));
}

TEST(DialogTemplate, TextFormAcceptsNumbersCaseAndComments) {
  std::string error;
  // Covers lower-case keywords, both line endings, a blank line, a # comment and decimal mixed
  // with hexadecimal numbers.
  const auto d = parseDialogText(
      "  dialog 1,2,3,4   # where\r\n"
      "\n"
      "style 0x80000000 | visible | 0x10\n"
      "Control \"say \\\"hi\\\" \\\\\", 65535, \"x#y\", 0, -3, -4, 5, 6\n",
      error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->rect, (DialogRect{1, 2, 3, 4}));
  // Numbers and names combine with |: 0x80000000, visible as 0x10000000, and 0x10.
  EXPECT_EQ(d->style, 0x90000010u);
  ASSERT_EQ(d->controls.size(), 1u);
  EXPECT_EQ(d->controls[0].text, "say \"hi\" \\");
  // A # inside quotes belongs to the text and starts no comment.
  EXPECT_EQ(d->controls[0].className, "x#y");
  EXPECT_EQ(d->controls[0].id, 65535);
  EXPECT_EQ(d->controls[0].rect, (DialogRect{-3, -4, 5, 6}));
}

TEST(DialogTemplate, TextFormErrorsNameTheLineAndTheFault) {
  // The error column holds a part of the message, sometimes without its line number. A missing
  // DIALOG statement has no line to blame, so its message names none.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"CAPTION \"x\"\n", "no DIALOG statement"},
      {"DIALOG 1, 2, 3\n", "line 1: DIALOG: expected ',' at the end of the line"},
      {"DIALOG 1, 2, 3, 4\nDIALOG 1, 2, 3, 4\n", "line 2: DIALOG is given twice"},
      {"DIALOG 1, 2, 3, 4, 5\n", "line 1: DIALOG: unexpected ','"},
      {"DIALOG 1, 2, -3, 4\n", "line 1: DIALOG: -3 is outside 0 to 32767"},
      {"DIALOG 1, 2, 3, 40000\n", "40000 is outside"},
      {"DIALOG 1, 2, 3, 4\nSTYLE POPUP | SHINY\n", "line 2: STYLE: unknown style 'SHINY'"},
      {"DIALOG 1, 2, 3, 4\nSTYLE POPUP |\n", "line 2: STYLE: expected a number"},
      {"DIALOG 1, 2, 3, 4\nCAPTION \"open\n", "line 2: a text is missing its closing quote"},
      {"DIALOG 1, 2, 3, 4\nCAPTION \"a\\n\"\n", "only \\\" and \\\\ may follow"},
      {"DIALOG 1, 2, 3, 4\nWINDOW 1\n", "line 2: unknown statement 'WINDOW'"},
      {"DIALOG 1, 2, 3, 4\n\"text\"\n", "line 2: a statement must begin with a keyword"},
      {"DIALOG 1, 2, 3, 4\nFONT 0, \"x\"\n", "FONT: 0 is outside 1 to 65535"},
      {"DIALOG 1, 2, 3, 4\nCONTROL \"\", 70000, \"edit\", 0, 1, 2, 3, 4\n", "70000 is outside"},
      {"DIALOG 0x, 2, 3, 4\n", "'0x' is not a 32-bit number"},
      {"DIALOG 1, 2, 3, 4\nSTYLE 0x100000000\n", "is not a 32-bit number"},
      {"DIALOG 1, 2, 3, 4 @\n", "unexpected character '@'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseDialogText(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    // Messages stay on one line, without a trailing newline.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dm::res
