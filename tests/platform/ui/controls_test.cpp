/*
 * Puts labels, shapes, buttons, bevels and progress bars on a small white form and checks their
 * sizes, states and painted pixels. The painting tests set a control up, let processPending carry
 * out the scheduled painting and then read single pixels of the form. Shapes, bevels and progress
 * bars run from tables whose rows give a setting and the result expected at one place. The last
 * test paints one form with many controls and saves it as a picture.
 */
#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

using headless::pixel;

// The greys expected from the controls: this one where a button's face shows, kShadow for a
// pressed button, a greyed glyph and the dark lines of a bevel.
const gfx::TColor kFace = gfx::rgb(192, 192, 192);
const gfx::TColor kShadow = gfx::rgb(128, 128, 128);

// The white background is part of the checks: a white pixel beside or under a control means that
// nothing was painted there.
class ControlsTest : public UiTest {
 protected:
  TestForm form{300, 200, gfx::clWhite};
};

// The bounds set first are deliberately wrong for the text, so the label must resize itself when
// the caption arrives. In the second caption "&&" counts as one visible ampersand and the single
// "&" as nothing, which is why the width is that of "Fish & Chips".
TEST_F(ControlsTest, AnAutoSizedLabelTakesTheSizeOfItsCaption) {
  auto& label = form.add<Label>();
  label.setBounds(10, 10, 5, 5);
  label.setCaption("Royal Flush");
  EXPECT_EQ(label.width(), label.font().textWidth("Royal Flush"));
  EXPECT_EQ(label.height(), label.font().textHeight());
  label.setCaption("Fish && &Chips");
  EXPECT_EQ(label.width(), label.font().textWidth("Fish & Chips")) << "accelerator marks take no room";
}

TEST_F(ControlsTest, AFixedSizeLabelCentresItsTextOnItsColour) {
  auto& label = form.add<Label>();
  label.setAutoSize(false);
  label.setBounds(10, 10, 100, 20);
  label.setColor(gfx::clBlack);
  gfx::Font f;
  f.color = gfx::clRed;
  label.setFont(f);
  label.setAlignment(Alignment::taCenter);
  label.setCaption("Hold");
  app().processPending();
  EXPECT_EQ(label.width(), 100);
  const int tw = f.textWidth("Hold");
  // Starting values outside the scanned area: if no pixel differs from black, minX stays above
  // maxX and the assertion below stops the test.
  int minX = 1000;
  int maxX = -1;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 110; ++x)
      if (pixel(form, x, y) != gfx::clBlack) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_LE(minX, maxX) << "some text was drawn";
  // The label covers x from 10 to 109, so centred text starts at 10 plus half the room left over.
  // A text 40 pixels wide, for example, would start at 40. The checks allow one pixel to the left
  // for glyph edges.
  const int left = 10 + (100 - tw) / 2;
  EXPECT_GE(minX, left - 1);
  EXPECT_LE(maxX, left + tw);
  EXPECT_EQ(pixel(form, 10, 10), gfx::clBlack);
  // x = 110 is the first column past the label and must keep the form's white.
  EXPECT_EQ(pixel(form, 110, 10), gfx::clWhite);
}

// A new caption schedules only the part whose pixels can change, and painting
// that part leaves the pixels a fresh paint of the label with that caption has.
TEST_F(ControlsTest, ANewCaptionRepaintsOnlyWhatChangedWithTheSamePixels) {
  // inPart tells whether the repaint is smaller than the whole label. Text that keeps its start,
  // as "Hold" to "Hole" does, needs only the changed part. Where the text shifts, as when centred
  // "99" becomes "100" or right-aligned "abc" grows to "abcd", the whole label is due. A caption
  // with an accelerator mark is also repainted whole.
  const struct {
    const char* from;
    const char* to;
    Alignment align;
    bool inPart;
  } cases[] = {
      {"201", "202", Alignment::taCenter, true},        {"1990", "2000", Alignment::taLeftJustify, true},
      {"Hold", "Hole", Alignment::taLeftJustify, true}, {"Flush", "Fl", Alignment::taLeftJustify, true},
      {"99", "100", Alignment::taCenter, false},        {"&Ok", "&On", Alignment::taLeftJustify, false},
      {"120", "130", Alignment::taRightJustify, true},  {"abc", "abcd", Alignment::taRightJustify, false},
  };
  const gfx::Font font{"Arial", gfx::FontStyle::Bold, 16, gfx::clRed};
  // Builds the label the same way on both forms, so that the pictures can differ only through the
  // change of caption made later on one of them.
  auto labelOn = [&](Form& f, const char* caption, Alignment align) -> Label& {
    auto& label = f.add<Label>();
    label.setAutoSize(false);
    label.setBounds(10, 10, 84, 19);
    label.setColor(gfx::clBlack);
    label.setFont(font);
    label.setAlignment(align);
    label.setCaption(caption);
    return label;
  };
  for (const auto& c : cases) {
    TestForm changed(120, 40, gfx::clWhite), fresh(120, 40, gfx::clWhite);
    Label& label = labelOn(changed, c.from, c.align);
    labelOn(fresh, c.to, c.align);
    // Paints both forms first; otherwise the dirty area read below would still include the first
    // paint.
    app().processPending();
    label.setCaption(c.to);
    // Has to be read before the next processPending, which paints the area.
    const Rect part = changed.dirtyRect();
    // A rectangle equal to its intersection with the label's bounds lies wholly inside them.
    EXPECT_EQ(part.intersected(label.boundsRect()), part) << c.from << " -> " << c.to;
    EXPECT_FALSE(part.empty()) << c.from << " -> " << c.to;
    EXPECT_EQ(part != label.boundsRect(), c.inPart) << c.from << " -> " << c.to;
    app().processPending();
    // Compares the whole form, so leftovers of the old caption would show as well as pixels
    // wrongly painted beside the label.
    EXPECT_TRUE(changed.surface().toPicture() == fresh.surface().toPicture()) << c.from << " -> " << c.to;
  }
}

TEST_F(ControlsTest, ATransparentLabelLeavesWhatIsBeneath) {
  auto& under = form.add<Probe>(gfx::clLime);
  under.setBounds(0, 0, 100, 50);
  auto& label = form.add<Label>();
  label.setTransparent(true);
  // Blanks draw no ink, so the pixel at (6, 6), inside the label, can differ from lime only if the
  // label paints a background.
  label.setCaption("   ");
  label.setBounds(5, 5, 50, 20);
  app().processPending();
  EXPECT_EQ(pixel(form, 6, 6), gfx::clLime);
}

struct ShapeCase {
  const char* name;
  ShapeType type;
  gfx::TColor brush;
  // Relative to the top left of the figure, not of the form.
  Point probe;
  gfx::TColor expected;
};

class ShapeTest : public ControlsTest, public ::testing::WithParamInterface<ShapeCase> {
 protected:
  // The case's figure at (20, 20), 101 x 41, painted.
  void placeShape() {
    auto& s = form.add<Shape>();
    s.setShape(GetParam().type);
    s.setBrushColor(GetParam().brush);
    s.setBounds(20, 20, 101, 41);
    app().processPending();
  }
  // Moves the probe to form coordinates: {100, 40} becomes (120, 60), the last pixel of a 101 x 41
  // figure placed at (20, 20).
  gfx::TColor probed() { return pixel(form, 20 + GetParam().probe.x, 20 + GetParam().probe.y); }
};

TEST_P(ShapeTest, FillsAndOutlines) {
  placeShape();
  EXPECT_EQ(probed(), GetParam().expected);
}

// The cut corner is tested with a black brush because the outline is black too: neither fill nor
// outline could then pass for the white of the form.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"RectangleOutlineCorner", ShapeType::stRectangle, gfx::clYellow, {0, 0}, gfx::clBlack},
        ShapeCase{"RectangleOutlineFarCorner", ShapeType::stRectangle, gfx::clYellow, {100, 40}, gfx::clBlack},
        ShapeCase{"RectangleInside", ShapeType::stRectangle, gfx::clYellow, {1, 1}, gfx::clYellow},
        ShapeCase{"RoundRectCornerIsCutAway", ShapeType::stRoundRect, gfx::clBlack, {0, 0}, gfx::clWhite},
        ShapeCase{"RoundRectMiddleOfAnEdge", ShapeType::stRoundRect, gfx::clYellow, {50, 0}, gfx::clBlack},
        ShapeCase{"RoundRectInside", ShapeType::stRoundRect, gfx::clYellow, {50, 20}, gfx::clYellow}),
    [](const auto& info) { return std::string(info.param.name); });

// A form leaves its own colour out under a figure that covers every pixel; where
// a figure leaves pixels uncovered the form's new colour must show through.
class ShapeBeneathTest : public ShapeTest {};

TEST_P(ShapeBeneathTest, TheFormsColourShowsWhereTheShapeLeavesPixels) {
  placeShape();
  // The colour changes after the first paint, so pixels the figure leaves open hold the old white
  // until the form repaints them.
  form.setColor(gfx::clLime);
  app().processPending();
  EXPECT_EQ(probed(), GetParam().expected);
  EXPECT_EQ(pixel(form, 19, 19), gfx::clLime);
  // The figure ends at (120, 60), so this is the nearest pixel diagonally outside it, as (19, 19)
  // is at the other corner.
  EXPECT_EQ(pixel(form, 121, 61), gfx::clLime);
}

// Only the solid rectangle covers all its pixels. Without a brush colour the inside stays open,
// and a rounded rectangle leaves its corners open even when filled.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeBeneathTest,
    ::testing::Values(ShapeCase{"SolidRectangleOutline", ShapeType::stRectangle, gfx::clYellow, {0, 0}, gfx::clBlack},
                      ShapeCase{"SolidRectangleInside", ShapeType::stRectangle, gfx::clYellow, {50, 20}, gfx::clYellow},
                      ShapeCase{"UnfilledRectangleInside", ShapeType::stRectangle, gfx::clNone, {50, 20}, gfx::clLime},
                      ShapeCase{"RoundRectCorner", ShapeType::stRoundRect, gfx::clYellow, {0, 0}, gfx::clLime}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, AButtonSinksWhileHeldAndRisesWhenThePointerLeaves) {
  auto& b = form.add<Button>();
  b.setBounds(10, 10, 75, 25);
  b.setTabStop(false);
  app().processPending();
  EXPECT_EQ(pixel(form, 10, 10), gfx::clWhite) << "raised: highlight top left";
  // The button starts at 10 and is 75 x 25, which makes (84, 34) its last pixel.
  EXPECT_EQ(pixel(form, 84, 34), gfx::clBlack) << "raised: dark shadow bottom right";
  headless::press(form, {40, 20});
  EXPECT_TRUE(b.down());
  EXPECT_EQ(pixel(form, 11, 11), kShadow) << "down: a flat shadow inside the focus frame";
  // The mouse button stays held here: leaving raises the control without ending the press, and
  // coming back sinks it again.
  headless::move(form, {200, 150});
  EXPECT_FALSE(b.down());
  headless::move(form, {40, 20});
  EXPECT_TRUE(b.down());
  int clicks = 0;
  // Set only now, after the press, because the click comes with the release.
  b.onClick = [&](Control&) {
    ++clicks;
    EXPECT_TRUE(b.down()) << "a click is handled before the button comes up";
  };
  headless::release(form, {40, 20});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.down());
}

// Two 4 x 4 images side by side, as the button classes expect them. Each image has its own solid
// colour, so one pixel is enough to tell which was drawn, and the olive corner tests transparency.
gfx::Picture twoImageGlyph() {
  // Left image red with an olive corner, right (disabled) image blue.
  gfx::Picture g(8, 4, gfx::clRed);
  for (int x = 4; x < 8; ++x)
    for (int y = 0; y < 4; ++y) g.at(x, y) = gfx::pixelOf(0, 0, 255);
  g.at(0, 0) = gfx::pixelOf(128, 128, 0);
  return g;
}

// Where the glyph's top-left pixel lands on a captionless button.
Point glyphOrigin(const Control& b) { return b.toForm({(b.width() - 4) / 2, (b.height() - 4) / 2}); }

TEST_F(ControlsTest, ABitmapButtonDrawsItsGlyphWithTheOliveKeyTransparent) {
  auto& b = form.add<BitBtn>();
  b.setBounds(10, 10, 35, 33);
  b.setGlyph(twoImageGlyph());
  // The count is never set: an 8 x 4 picture is taken as two images, the 4 x 4 one in the next
  // test as one.
  EXPECT_EQ(b.numGlyphs(), 2);
  app().processPending();
  const Point g = glyphOrigin(b);
  EXPECT_EQ(pixel(form, g.x + 1, g.y + 1), gfx::clRed);
  EXPECT_EQ(pixel(form, g.x, g.y), kFace) << "the key colour shows the face";
  // Blue would appear here if the whole picture were drawn instead of its left half.
  EXPECT_EQ(pixel(form, g.x + 4, g.y), kFace) << "only one image is drawn";
  b.setEnabled(false);
  app().processPending();
  EXPECT_EQ(pixel(form, g.x + 1, g.y + 1), gfx::clBlue) << "the second image stands for the disabled state";
}

TEST_F(ControlsTest, ASingleImageGlyphIsGreyedWhenDisabled) {
  auto& b = form.add<SpeedButton>();
  b.setBounds(10, 10, 25, 25);
  gfx::Picture g(4, 4, gfx::clBlack);
  b.setGlyph(g);
  EXPECT_EQ(b.numGlyphs(), 1);
  b.setEnabled(false);
  app().processPending();
  const Point o = glyphOrigin(b);
  // There is no second image to switch to, so the black pixels themselves must turn to the shadow
  // grey.
  EXPECT_EQ(pixel(form, o.x, o.y), kShadow);
}

TEST_F(ControlsTest, ABitmapButtonPutsItsCaptionRightOfTheGlyph) {
  auto& b = form.add<BitBtn>();
  b.setBounds(10, 10, 65, 33);
  b.setGlyph(twoImageGlyph());
  b.setCaption("Exit");
  app().processPending();
  int glyphX = -1;
  int textX = -1;
  // Scans column by column from the left, two pixels in from the button's edges so that its black
  // border is not mistaken for text. Black counts as caption only beyond the glyph's four columns,
  // and the loop ends once both are found.
  for (int x = 12; x < 73 && (glyphX < 0 || textX < 0); ++x)
    for (int y = 12; y < 41; ++y) {
      const auto p = pixel(form, x, y);
      if (p == gfx::clRed && glyphX < 0) glyphX = x;
      if (p == gfx::clBlack && glyphX >= 0 && x > glyphX + 4 && textX < 0) textX = x;
    }
  ASSERT_GE(glyphX, 0);
  ASSERT_GE(textX, 0) << "caption drawn";
  // Four pixels of glyph and four of spacing, less one of tolerance.
  EXPECT_GE(textX, glyphX + 4 + 4 - 1) << "caption after glyph and spacing";
}

TEST_F(ControlsTest, ASpeedButtonClicksOnReleaseInsideAndTakesNoFocus) {
  auto& sb = form.add<SpeedButton>();
  sb.setBounds(10, 10, 25, 25);
  int clicks = 0;
  sb.onClick = [&](Control&) { ++clicks; };
  headless::press(form, {20, 20});
  EXPECT_TRUE(sb.down());
  // Let go outside the button, so the press ends without a click.
  headless::release(form, {100, 100});
  EXPECT_EQ(clicks, 0);
  headless::click(sb);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.activeControl(), nullptr);
}

struct BevelCase {
  const char* name;
  BevelShape shape;
  Point probe;
  gfx::TColor expected;
};

class BevelTest : public ControlsTest, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(BevelTest, LoweredFramesAndLinesAreEtchedDarkThenLight) {
  // A yellow backdrop, since the form's own white could not be told from the bevel's light lines.
  form.add<Probe>(gfx::clYellow).setBounds(0, 0, 100, 100);
  auto& b = form.add<Bevel>();
  b.setShape(GetParam().shape);
  b.setBounds(10, 10, 40, 20);
  app().processPending();
  EXPECT_EQ(pixel(form, 10 + GetParam().probe.x, 10 + GetParam().probe.y), GetParam().expected);
}

// The frame behaves like a dark rectangle with a light one shifted by one pixel right and down. In
// a 40 x 20 bevel that puts light at (39, 19) and dark on the row above the bottom, at y = 18.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BevelTest,
    ::testing::Values(BevelCase{"FrameOuterTopLeftIsDark", BevelShape::bsFrame, {0, 0}, kShadow},
                      BevelCase{"FrameInnerTopLeftIsLight", BevelShape::bsFrame, {1, 1}, gfx::clWhite},
                      BevelCase{"FrameBottomRightIsLight", BevelShape::bsFrame, {39, 19}, gfx::clWhite},
                      BevelCase{"FrameInsideIsUntouched", BevelShape::bsFrame, {10, 10}, gfx::clYellow},
                      BevelCase{"FrameDarkRingBottom", BevelShape::bsFrame, {10, 18}, kShadow},
                      BevelCase{"TopLineDark", BevelShape::bsTopLine, {20, 0}, kShadow},
                      BevelCase{"TopLineLight", BevelShape::bsTopLine, {20, 1}, gfx::clWhite},
                      BevelCase{"TopLineNothingBelow", BevelShape::bsTopLine, {20, 5}, gfx::clYellow}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProgressCase {
  std::int64_t min, max, position;
  int filled;
};

class ProgressTest : public ControlsTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, FillsInProportionClamped) {
  auto& p = form.add<ProgressBar>();
  // Of the 104 pixels 100 can be filled, so the expected widths read as percentages.
  p.setBounds(0, 0, 104, 16);
  p.setRange(GetParam().min, GetParam().max);
  p.setPosition(GetParam().position);
  EXPECT_EQ(p.filledWidth(), GetParam().filled);
}

// Positions beyond the range count as its nearest end, and an empty range such as 10 to 10 fills
// nothing. The last case needs 64-bit values: a quarter of 4,000,000,000,000 still gives 25.
INSTANTIATE_TEST_SUITE_P(Positions, ProgressTest,
                         ::testing::Values(ProgressCase{0, 100, 0, 0}, ProgressCase{0, 100, 50, 50},
                                           ProgressCase{0, 100, 100, 100}, ProgressCase{0, 100, 150, 100},
                                           ProgressCase{0, 100, -5, 0}, ProgressCase{10, 10, 10, 0},
                                           ProgressCase{0, 4'000'000'000'000LL, 1'000'000'000'000LL, 25}));

// The only check is that the picture could be saved; its contents are there to be looked at.
TEST_F(ControlsTest, ASamplerOfTheStandardControlsIsSavedAsAnArtefact) {
  Form sampler;
  sampler.setCaption("Sampler");
  sampler.setClientSize(320, 200);
  auto& title = sampler.add<Label>();
  title.setCaption("Standard &controls");
  // Only the position is set, as the label takes its size from the caption.
  title.setLeft(10);
  title.setTop(10);
  auto& ok = sampler.add<Button>();
  ok.setCaption("&OK");
  ok.setDefault(true);
  ok.setBounds(10, 40, 75, 25);
  auto& off = sampler.add<Button>();
  off.setCaption("Disabled");
  off.setEnabled(false);
  off.setBounds(95, 40, 75, 25);
  auto& bit = sampler.add<BitBtn>();
  bit.setGlyph(twoImageGlyph());
  bit.setCaption("Exit");
  bit.setBounds(180, 40, 65, 33);
  auto& speed = sampler.add<SpeedButton>();
  speed.setGlyph(twoImageGlyph());
  speed.setBounds(255, 40, 25, 25);
  auto& edit = sampler.add<Edit>();
  edit.setText("read-only text");
  edit.setReadOnly(true);
  edit.setBounds(10, 85, 150, 21);
  auto& shape = sampler.add<Shape>();
  shape.setShape(ShapeType::stRoundRect);
  shape.setBrushColor(gfx::clBlack);
  shape.setBounds(180, 85, 101, 41);
  auto& bevel = sampler.add<Bevel>();
  bevel.setShape(BevelShape::bsFrame);
  bevel.setBounds(10, 115, 150, 40);
  auto& progress = sampler.add<ProgressBar>();
  progress.setPosition(60);
  progress.setBounds(10, 170, 300, 16);
  sampler.show();
  app().processPending();
  EXPECT_TRUE(headless::savePng(sampler, headless::artefactDir() / "ui_sampler.png"));
}

}  // namespace
}  // namespace dm::ui::test
