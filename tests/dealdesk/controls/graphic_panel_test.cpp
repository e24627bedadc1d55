#include "dealdesk/controls/graphic_panel.h"

#include <functional>
#include <optional>

#include "tests/dealdesk/controls/controls_fixture.h"

namespace dm::test {
namespace {

using gfx::TColor;

constexpr TColor kBack = gfx::rgb(40, 80, 120);

// A bevel ring with corner points (l, t) and (r, b): the first colour on the
// left column (from b up to t + 1) and the top row (l to r - 1), the second on
// the right column (t to b - 1) and the bottom row (r down to l + 1).
std::optional<bool> ringSide(int x, int y, int l, int t, int r, int b) {
  if ((x == l && y > t && y <= b) || (y == t && x >= l && x < r)) return true;
  if ((x == r && y >= t && y < b) || (y == b && x > l && x <= r)) return false;
  return std::nullopt;
}

struct Ring {
  int inset;
  bool raised;
};

// Text is drawn anti-aliased, so ink is any pixel that is not the fill.

// Expected colour of pixel (x, y) of a W x H panel of `fill` with these rings
// (outermost first in the list wins, as they do not overlap) and an optional frame.
TColor expected(int W, int H, int x, int y, TColor fill, const std::vector<Ring>& rings, bool frame) {
  if (frame && (x == 0 || y == 0 || x == W - 1 || y == H - 1)) return gfx::clBlack;
  for (const Ring& g : rings) {
    const auto side = ringSide(x, y, g.inset, g.inset, W - 1 - g.inset, H - 1 - g.inset);
    if (side) return shown(*side == g.raised ? gfx::clBtnHighlight : gfx::clBtnShadow);
  }
  return fill;
}

// The smallest rectangle holding every pixel of `area` that is not the
// panel's silver fill (empty when there is none).
gfx::Rect inkInside(const TestForm& form, const gfx::Rect& area) {
  gfx::Rect ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (form.at(x, y) == gfx::clSilver) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
  }
  return ink.empty() ? gfx::Rect{} : ink;
}

class GraphicPanelTest : public ControlsTest {
 protected:
  // A new panel at `bounds` showing `caption` in the default font, coloured blue.
  TGraphicPanel& blueCaption(TestForm& form, const gfx::Rect& bounds, const std::string& caption) {
    auto& p = form.add<TGraphicPanel>();
    p.setBounds(bounds.left, bounds.top, bounds.width(), bounds.height());
    gfx::Font f;
    f.color = gfx::clBlue;
    p.setFont(f);
    p.setCaption(caption);
    return p;
  }

  void expectPanel(const TestForm& form, const TGraphicPanel& p, TColor fill, const std::vector<Ring>& rings,
                   bool frame) {
    int wrong = 0;
    for (int y = 0; y < p.height(); ++y) {
      for (int x = 0; x < p.width(); ++x) {
        const TColor want = expected(p.width(), p.height(), x, y, fill, rings, frame);
        if (form.at(p.left() + x, p.top() + y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(GraphicPanelTest, NewPanelHasItsDefaults) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  EXPECT_EQ(p.width(), 185);
  EXPECT_EQ(p.height(), 41);
  EXPECT_EQ(p.color(), gfx::clSilver);
  EXPECT_EQ(p.bevelWidth(), 1);
  EXPECT_EQ(p.borderWidth(), 0);
  EXPECT_EQ(p.borderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(p.bevelOuter(), TPanelBevel::bvRaised);
  EXPECT_EQ(p.bevelInner(), TPanelBevel::bvNone);
  EXPECT_EQ(p.alignment(), ui::Alignment::taCenter);
  EXPECT_EQ(p.align(), ui::Align::alNone);
  EXPECT_EQ(p.caption(), "");
  EXPECT_EQ(p.font(), gfx::Font{});
}

TEST_F(GraphicPanelTest, NewPanelIsSilverWithOneRaisedRing) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setBounds(7, 9, 185, 41);
  form.settle();
  expectPanel(form, p, gfx::clSilver, {{0, true}}, false);
  EXPECT_EQ(form.at(7 + 0, 9 + 40), shown(gfx::clBtnHighlight));
  EXPECT_EQ(form.at(7 + 184, 9 + 0), shown(gfx::clBtnShadow));
}

TEST_F(GraphicPanelTest, SingleBorderAddsTheBlackFrameAndMovesTheRingIn) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setBorderStyle(TBorderStyle::bsSingle);
  form.settle();
  expectPanel(form, p, gfx::clSilver, {{1, true}}, true);
}

TEST_F(GraphicPanelTest, GameTablePanelHasTwoLoweredRingsOnBlack) {
  TestForm form(492, 351, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setAlign(ui::Align::alTop);
  p.setHeight(145);
  p.setColor(gfx::clBlack);
  p.setBevelOuter(TPanelBevel::bvLowered);
  p.setBevelInner(TPanelBevel::bvLowered);
  form.settle();
  EXPECT_EQ(p.boundsRect(), (gfx::Rect{0, 0, 492, 145}));
  expectPanel(form, p, gfx::clBlack, {{0, false}, {1, false}}, false);
}

TEST_F(GraphicPanelTest, WiderBevelsAndBorderGapPlaceEveryRing) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setBevelWidth(2);
  p.setBevelInner(TPanelBevel::bvLowered);
  p.setBorderWidth(3);
  form.settle();
  expectPanel(form, p, gfx::clSilver, {{0, true}, {1, true}, {5, false}, {6, false}}, false);
}

// Without an outer bevel the inner one moves in by the border gap alone, on
// top of the frame's pixel.
TEST_F(GraphicPanelTest, InnerBevelWithoutOuterSitsInsideFrameAndGap) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setBevelOuter(TPanelBevel::bvNone);
  p.setBevelInner(TPanelBevel::bvRaised);
  p.setBorderWidth(2);
  p.setBorderStyle(TBorderStyle::bsSingle);
  form.settle();
  expectPanel(form, p, gfx::clSilver, {{3, true}}, true);
}

struct RangeCase {
  const char* property;
  int value;
  bool accepted;
};

TEST_F(GraphicPanelTest, WidthsOutsideTheirRangeAreRefusedWithAnErrorBox) {
  const RangeCase cases[] = {
      {"BevelWidth", 0, false},      {"BevelWidth", -5, false},   {"BevelWidth", 32767, false},
      {"BevelWidth", 1, true},       {"BevelWidth", 32766, true}, {"BorderWidth", -1, false},
      {"BorderWidth", 32767, false}, {"BorderWidth", 0, true},    {"BorderWidth", 32766, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
    TestForm form(200, 60, kBack);
    auto& p = form.add<TGraphicPanel>();
    p.setBevelWidth(4);
    p.setBorderWidth(2);
    form.settle();
    BoxLog log;
    log.install();
    const bool bevel = std::string(c.property) == "BevelWidth";
    const auto v = static_cast<std::int16_t>(c.value);
    bevel ? p.setBevelWidth(v) : p.setBorderWidth(v);
    const int now = bevel ? p.bevelWidth() : p.borderWidth();
    if (c.accepted) {
      EXPECT_TRUE(log.boxes.empty());
      EXPECT_EQ(now, c.value);
      EXPECT_FALSE(form.dirtyRect().empty());
    } else {
      ASSERT_EQ(log.boxes.size(), 1u);
      EXPECT_EQ(log.boxes[0].text, bevel ? "Value must be between 1 and 32767." : "Value must be between 0 and 32767.");
      EXPECT_EQ(log.boxes[0].kind, ui::MessageKind::Error);
      EXPECT_EQ(log.boxes[0].caption, "Error");
      EXPECT_EQ(now, bevel ? 4 : 2);
      EXPECT_TRUE(form.dirtyRect().empty());
    }
    ui::headless::onModal({});
  }
}

// Every setter stores and schedules a repaint, also when the value is unchanged.
TEST_F(GraphicPanelTest, SettersRepaintEvenWhenTheValueIsUnchanged) {
  const std::pair<const char*, std::function<void(TGraphicPanel&)>> writes[] = {
      {"Color", [](TGraphicPanel& p) { p.setColor(gfx::clSilver); }},
      {"BorderStyle", [](TGraphicPanel& p) { p.setBorderStyle(TBorderStyle::bsNone); }},
      {"BevelOuter", [](TGraphicPanel& p) { p.setBevelOuter(TPanelBevel::bvRaised); }},
      {"BevelInner", [](TGraphicPanel& p) { p.setBevelInner(TPanelBevel::bvNone); }},
      {"Alignment", [](TGraphicPanel& p) { p.setAlignment(ui::Alignment::taCenter); }},
      {"BevelWidth", [](TGraphicPanel& p) { p.setBevelWidth(1); }},
      {"BorderWidth", [](TGraphicPanel& p) { p.setBorderWidth(0); }},
      {"Font", [](TGraphicPanel& p) { p.setFont(p.font()); }},
  };
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  for (const auto& [name, write] : writes) {
    for (int round = 0; round < 2; ++round) {
      form.settle();
      ASSERT_TRUE(form.dirtyRect().empty());
      write(p);
      EXPECT_EQ(form.dirtyRect(), p.boundsRect()) << name << " write " << round;
    }
  }
}

TEST_F(GraphicPanelTest, CaptionIsDrawnBeforeTheWriteReturnsAndKeepsAmpersands) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  gfx::Font f;
  f.color = gfx::clRed;
  p.setFont(f);
  form.settle();
  const int before = ui::headless::presentCount(form);
  p.setCaption("&&&&");
  EXPECT_GT(ui::headless::presentCount(form), before);
  EXPECT_TRUE(form.dirtyRect().empty());
  int ink = 0, left = 999, right = -1;
  for (int y = 0; y < 41; ++y) {
    for (int x = 0; x < 185; ++x) {
      if (x < 2 || y < 2 || x > 182 || y > 38 || form.at(x, y) == gfx::clSilver) continue;
      ++ink;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_GT(ink, 0) << "ampersands were taken as access-letter marks";
  const int tw = f.textWidth("&&&&");
  EXPECT_NEAR(left, (185 - 1 - 2 - tw) / 2 + 1, 2);
  EXPECT_NEAR(right, (185 - 1 - 2 - tw) / 2 + 1 + tw, 2);
}

// The caption is one line, centred vertically in the text rectangle (0 to
// H - 1): a line break is no reason to start a second line below it.
TEST_F(GraphicPanelTest, CaptionIsOneLineCentredVertically) {
  TestForm form(200, 80, kBack);
  const gfx::Font f = blueCaption(form, {0, 0, 185, 71}, "HH\nHH").font();
  const int top = (71 - 1 - f.textHeight()) / 2;
  const gfx::Rect ink = inkInside(form, {1, 1, 184, 70});
  ASSERT_FALSE(ink.empty()) << "no caption drawn";
  EXPECT_GE(ink.top, top);
  EXPECT_LE(ink.bottom, top + f.textHeight());
  EXPECT_LE(ink.top, top + f.ascent());
  EXPECT_GT(ink.bottom, top + f.ascent() / 2);
}

struct AlignCase {
  ui::Alignment alignment;
  int expectedLeft;  // leftmost ink column of a 120-wide panel with margin 1
};

TEST_F(GraphicPanelTest, CaptionIsPlacedByAlignmentInsideTheMargins) {
  gfx::Font f;
  f.color = gfx::clBlue;
  const int tw = f.textWidth("MMM");
  const AlignCase cases[] = {
      {ui::Alignment::taLeftJustify, 1},
      {ui::Alignment::taRightJustify, 120 - 1 - 1 - tw},
      {ui::Alignment::taCenter, 1 + (120 - 1 - 2 - tw) / 2},
  };
  for (const auto& c : cases) {
    TestForm form(200, 60, kBack);
    auto& p = form.add<TGraphicPanel>();
    p.setBounds(0, 0, 120, 41);
    p.setFont(f);
    p.setAlignment(c.alignment);
    p.setCaption("MMM");
    int left = 999;
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 120; ++x) {
        if (x > 0 && y > 0 && x < 119 && y < 40 && form.at(x, y) != gfx::clSilver) left = std::min(left, x);
      }
    }
    EXPECT_NEAR(left, c.expectedLeft, 1) << static_cast<int>(c.alignment);
  }
}

TEST_F(GraphicPanelTest, CaptionIsClippedToTheTextRectangle) {
  TestForm form(200, 60, kBack);
  blueCaption(form, {0, 0, 40, 41}, "WWWWWWWWWWWW");
  int ink = 0;
  for (int y = 1; y < 40; ++y) {
    EXPECT_EQ(form.at(38, y), gfx::clSilver) << y;  // right of the text rectangle (40 - 1 - 1)
    for (int x = 1; x < 38; ++x) ink += form.at(x, y) != gfx::clSilver;
  }
  EXPECT_GT(ink, 20);
}

TEST_F(GraphicPanelTest, LongCaptionKeeps255Characters) {
  TestForm form(200, 60, kBack);
  auto& p = form.add<TGraphicPanel>();
  p.setCaption(std::string(300, 'x'));
  EXPECT_EQ(p.caption(), std::string(255, 'x'));
}

}  // namespace
}  // namespace dm::test
