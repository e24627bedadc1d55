/*
 * Checks a bevelled push button with lamps and text lines, from its painted pixels to its mouse
 * behaviour. The drawing tests compute the expected colour of each pixel, or the box a line must
 * stay in, and compare that with a headless form. The property tests settle the form, write once
 * and look at the dirty area, which tells a real change from a repeated one. The press tests send
 * mouse events to a form with two buttons and follow value, clicks and focus through press and
 * release.
 */
#include "dealdesk/controls/color_button.h"

#include <functional>

#include "tests/dealdesk/controls/controls_fixture.h"

namespace dm::test {
namespace {

using gfx::TColor;

// The four colours differ from each other and from the black outline, so a pixel shows which part
// of the button painted it.
constexpr TColor kBack = gfx::rgb(40, 80, 120);
constexpr TColor kFace = gfx::rgb(10, 20, 200);
constexpr TColor kLight = gfx::rgb(250, 240, 0);
constexpr TColor kShadow = gfx::rgb(120, 0, 120);

// The face and edges as drawn for a W x H button: outline, first band on the
// left and top, second band on the bottom and right over the outline; the last
// column and row keep the parent's colour.
TColor expectedEdges(int W, int H, int x, int y, bool down, TColor face, TColor light, TColor shadow) {
  // The tests run from the last painted layer to the first, so the order matters: where two
  // conditions hold, the earlier one is what remains visible.
  if (x == W - 1 || y == H - 1) return kBack;
  const TColor first = down ? shadow : light, second = down ? light : shadow;
  // For 60 x 40 this is row 38 from column 2 to 58, row 37 from 3 to 57, and likewise columns 58
  // and 57. It must come before the outline test, which also claims row 38 and column 58.
  if ((y == H - 2 && x >= 2 && x <= W - 2) || (y == H - 3 && x >= 3 && x <= W - 3) ||
      (x == W - 2 && y >= 2 && y <= H - 2) || (x == W - 3 && y >= 3 && y <= H - 3)) {
    return second;
  }
  // The inner line is one pixel shorter at each end, which gives slanted joints. For a height of
  // 40, column 1 runs from row 1 to 37 and column 2 from row 2 to 36.
  if ((x == 2 && y >= 2 && y <= H - 4) || (x == 1 && y >= 1 && y <= H - 3) || (y == 2 && x >= 2 && x <= W - 4) ||
      (y == 1 && x >= 1 && x <= W - 3)) {
    return first;
  }
  // Of the outline's bottom row and right column only the first two pixels are left here, since
  // the second band covers the rest.
  if (x == 0 || y == 0 || x == W - 2 || y == H - 2) return gfx::clBlack;
  return face;
}

// Base of the button tests. It compares a painted button with a colour function in the button's
// own coordinates, so one expectation works wherever the button stands.
class ColorButtonTest : public ControlsTest {
 protected:
  // Counts the differing pixels against `want` over the button's rectangle.
  int mismatches(const TestForm& form, const TColorButton& b, const std::function<TColor(int, int)>& want) {
    int wrong = 0;
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        if (form.at(b.left() + x, b.top() + y) != want(x, y) && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    return wrong;
  }

  // Adds a 60 x 40 button with three known colours. Tests that need another size set the bounds
  // again afterwards.
  TColorButton& colouredButton(TestForm& form) {
    auto& b = form.add<TColorButton>();
    b.setBounds(10, 10, 60, 40);
    b.setColor(kFace);
    b.setLightColor(kLight);
    b.setShadowColor(kShadow);
    return b;
  }
};

TEST_F(ColorButtonTest, NewButtonHasItsDefaults) {
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  EXPECT_EQ(b.width(), 128);
  EXPECT_EQ(b.height(), 64);
  EXPECT_FALSE(b.value());
  EXPECT_EQ(b.caption(), "");
  // A new button holds one empty line, not an empty list, so a first caption replaces that line.
  EXPECT_EQ(b.lines(), std::vector<std::string>{""});
  EXPECT_EQ(b.color(), gfx::clBtnFace);
  EXPECT_EQ(b.lightColor(), gfx::clBtnHighlight);
  EXPECT_EQ(b.shadowColor(), gfx::clBtnShadow);
  EXPECT_FALSE(b.lightOn());
  EXPECT_FALSE(b.lightOff());
  EXPECT_EQ(b.style(), TToggleStyle::Normal);
  EXPECT_EQ(b.groupIndex(), 0);
  EXPECT_EQ(b.ALign(), TAlignStyle::Center);
  EXPECT_FALSE(b.tabStop());
}

TEST_F(ColorButtonTest, NewButtonShowsButtonFaceWithHighlightAndShadowBands) {
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  b.setBounds(5, 6, 128, 64);
  form.settle();
  EXPECT_EQ(mismatches(form, b,
                       [](int x, int y) {
                         // The defaults are system colours, so `shown` turns each into the colour
                         // found on the form before comparing.
                         return expectedEdges(128, 64, x, y, false, shown(gfx::clBtnFace), shown(gfx::clBtnHighlight),
                                              shown(gfx::clBtnShadow));
                       }),
            0);
}

struct FaceCase {
  const char* name;
  bool down, lightOn, lightOff;
  // Empty when no lamp is drawn and plain face is expected in its place.
  std::optional<TColor> lamp;
};

TEST_F(ColorButtonTest, EdgesSwapWhileDownAndTheLampShowsItsState) {
  // The button's state picks the lamp: lightOn counts only while down and gives lime, lightOff
  // only while up and gives red. With both set, one lamp shows, and its colour follows the state.
  const FaceCase cases[] = {
      {"UpPlain", false, false, false, std::nullopt}, {"DownPlain", true, false, false, std::nullopt},
      {"DownGreen", true, true, false, gfx::clLime},  {"DownNoRedLamp", true, false, true, std::nullopt},
      {"UpRed", false, false, true, gfx::clRed},      {"UpNoGreenLamp", false, true, false, std::nullopt},
      {"UpBothLamps", false, true, true, gfx::clRed}, {"DownBothLamps", true, true, true, gfx::clLime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestForm form(100, 80, kBack);
    auto& b = colouredButton(form);
    // With no lines there is no text to cover the face, edges or lamp.
    b.setLines({});
    b.setValue(c.down);
    b.setLightOn(c.lightOn);
    b.setLightOff(c.lightOff);
    form.settle();
    EXPECT_EQ(mismatches(form, b,
                         [&](int x, int y) {
                           // The lamp spans columns W - 30 to W - 16, which is 30 to 44 at width
                           // 60, on rows 8 to 11.
                           if (c.lamp && x >= 30 && x <= 44 && y >= 8 && y <= 11) return *c.lamp;
                           return expectedEdges(60, 40, x, y, c.down, kFace, kLight, kShadow);
                         }),
              0);
  }
}

// The lamp block of a button narrower than 30 pixels starts left of it.
TEST_F(ColorButtonTest, NarrowButtonDrawsOnlyThePartOfTheLampInsideIt) {
  TestForm form(100, 80, kBack);
  auto& b = colouredButton(form);
  // At width 20 the lamp would span columns -10 to 4. Only columns 0 to 4 may be painted, and the
  // form's column 39, just left of the button, has to keep the parent's colour.
  b.setBounds(40, 10, 20, 30);
  b.setLightOff(true);
  form.settle();
  EXPECT_EQ(form.at(40 + 4, 9), kBack);
  EXPECT_EQ(form.at(40 + 4, 10 + 9), gfx::clRed);  // x = W - 16 is the block's last column
  EXPECT_EQ(form.at(40 + 5, 10 + 9), kFace);
  EXPECT_EQ(form.at(39, 10 + 9), kBack);
}

// The game's Deal/Draw button: the text lies in the box the layout gives for
// its measured width, and moves 4 pixels right and down while pressed.
TEST_F(ColorButtonTest, DealOrDrawTextStaysInItsBoxUpAndDown) {
  TestForm form(150, 80, kBack);
  auto& b = form.add<TColorButton>();
  b.setBounds(20, 10, 97, 41);
  // With a black face, any other colour inside the edges is text.
  b.setColor(gfx::clBlack);
  gfx::Font f;
  f.style = gfx::FontStyle::Bold;
  f.color = gfx::clRed;
  b.setFont(f);
  b.setCaption("DEAL");
  ASSERT_EQ(b.lines(), std::vector<std::string>{"DEAL"});
  for (bool down : {false, true}) {
    SCOPED_TRACE(down ? "down" : "up");
    b.setValue(down);
    form.settle();
    const auto box = *lampLineBoxes(97, 41, down ? 2 : 0, 17, {f.textWidth("DEAL")}, TAlignStyle::Center)[0];
    // Starts inside out, so the first text pixel sets all four sides. Right and bottom are
    // exclusive, hence the + 1 below. If no text is found the width stays negative and the size
    // checks fail.
    gfx::Rect ink{999, 999, -1, -1};
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 97; ++x) {
        // Skips the outline, both bands and the parent's last column and row, leaving columns 3 to
        // 93 and rows 3 to 37 of the 97 x 41 button.
        if (x < 3 || y < 3 || x > 93 || y > 37 || form.at(20 + x, 10 + y) == gfx::clBlack) continue;
        EXPECT_TRUE(box.contains({x, y})) << x << "," << y << " outside the box";
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
      }
    }
    // The box check alone would accept text placed too far right, so the text must also begin
    // within two pixels of the box's left side.
    EXPECT_LE(ink.left - box.left, 2);
    EXPECT_GT(ink.width(), 25);
    EXPECT_GT(ink.height(), 8);
  }
}

TEST_F(ColorButtonTest, TooWideLineWhileDownFillsItsBoxOverTheRightEdgeBand) {
  TestForm form(150, 80, kBack);
  auto& b = colouredButton(form);
  b.setBounds(10, 10, 97, 41);
  // Spaces have no ink, so what shows is the background that the over-wide line fills in its box.
  b.setCaption(std::string(80, ' '));
  form.settle();
  EXPECT_EQ(form.at(10 + 94, 10 + 20), kShadow);  // W - 3: the box ends before W - 4 while up
  b.setValue(true);
  form.settle();
  EXPECT_EQ(form.at(10 + 94, 10 + 20), kFace);  // ... and before W - 2 while down
  EXPECT_EQ(form.at(10 + 95, 10 + 20), kLight);
  EXPECT_EQ(form.at(10 + 6, 10 + 20), kFace);  // X = 7 while down
}

struct CaptionCase {
  const char* name;
  std::vector<std::string> lines;
  std::string caption;
  std::vector<std::string> expectedLines;
};

TEST_F(ColorButtonTest, CaptionReplacesLineZeroOrBecomesTheOnlyLine) {
  const CaptionCase cases[] = {
      {"OneLine", {"DEAL"}, "Draw", {"Draw"}},
      {"ThreeLines", {"a", "b", "c"}, "Draw", {"Draw", "b", "c"}},
      {"NoLines", {}, "Draw", {"Draw"}},
  };
  for (const auto& c : cases) {
    TestForm form(200, 100, kBack);
    auto& b = form.add<TColorButton>();
    // Written through editLines, which leaves the caption as it was, so setCaption still has a
    // change to make.
    b.editLines() = c.lines;
    form.settle();
    b.setCaption(c.caption);
    EXPECT_EQ(b.caption(), c.caption) << c.name;
    EXPECT_EQ(b.lines(), c.expectedLines) << c.name;
    EXPECT_FALSE(form.dirtyRect().empty()) << c.name;
  }
}

TEST_F(ColorButtonTest, SameCaptionAgainChangesNothing) {
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  b.setCaption("Draw");
  // A second line is added so that a repeated or changed caption can be seen to leave it alone.
  b.editLines().push_back("second");
  form.settle();
  b.setCaption("Draw");
  EXPECT_TRUE(form.dirtyRect().empty());
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"Draw", "second"}));
  b.setCaption("draw");  // the comparison is case-sensitive
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"draw", "second"}));
  b.setCaption(std::string(300, 'x'));
  EXPECT_EQ(b.caption(), std::string(255, 'x'));
  EXPECT_EQ(b.lines()[0], std::string(255, 'x'));
  form.settle();
  b.setCaption(std::string(300, 'x'));  // the same caption once it is kept
  EXPECT_TRUE(form.dirtyRect().empty());
}

TEST_F(ColorButtonTest, AssigningLinesCopiesThemAndTakesTheCaptionFromTheFirst) {
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  b.setCaption("DEAL");
  std::vector<std::string> two = {"Top", "Ten"};
  form.settle();
  b.setLines(two);
  two[0] = "changed";
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"Top", "Ten"}));
  EXPECT_EQ(b.caption(), "Top");
  EXPECT_FALSE(form.dirtyRect().empty());

  form.settle();
  // An empty list has no first line to take a caption from, so the old caption stays although no
  // line carries it.
  b.setLines({});
  EXPECT_TRUE(b.lines().empty());
  EXPECT_EQ(b.caption(), "Top");
  EXPECT_FALSE(form.dirtyRect().empty());

  form.settle();
  // Editing in place neither repaints nor updates the caption, so code that uses editLines has to
  // ask for the repaint itself.
  b.editLines().push_back("in place");
  EXPECT_TRUE(form.dirtyRect().empty());
  EXPECT_EQ(b.caption(), "Top");

  b.setLines({std::string(300, 'y'), "two"});
  EXPECT_EQ(b.caption(), std::string(255, 'y'));
  EXPECT_EQ(b.lines()[0].size(), 300u) << "the lines themselves are not cut";
}

TEST_F(ColorButtonTest, TwoLinesAreDrawnAsOneCentredBlock) {
  TestForm form(200, 100, kBack);
  auto& b = colouredButton(form);
  b.setBounds(10, 10, 97, 64);
  gfx::Font f;
  f.color = gfx::clWhite;
  b.setFont(f);
  b.setLines({"Top", "Ten"});
  form.settle();
  const auto boxes = lampLineBoxes(97, 64, 0, 17, {f.textWidth("Top"), f.textWidth("Ten")}, TAlignStyle::Center);
  int inFirst = 0, inSecond = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 97; ++x) {
      // The same edge margins as for one line, here for 97 x 64: the lower bands are rows 61 and
      // 62, so row 60 is the last one examined.
      if (x < 3 || y < 3 || x > 93 || y > 60 || form.at(10 + x, 10 + y) == kFace) continue;
      inFirst += boxes[0]->contains({x, y});
      inSecond += boxes[1]->contains({x, y});
      EXPECT_TRUE(boxes[0]->contains({x, y}) || boxes[1]->contains({x, y})) << x << "," << y;
    }
  }
  EXPECT_GT(inFirst, 10);
  EXPECT_GT(inSecond, 10);
}

// `write` runs twice on the same button, so it must set a fixed value and not flip the current
// one.
struct SetterCase {
  const char* name;
  std::function<void(TColorButton&)> write;
};

TEST_F(ColorButtonTest, SettersRepaintOnlyOnAChange) {
  // Each value differs from the new button's default. A default here would make the first write no
  // change, and the check for a repaint would fail.
  const SetterCase changes[] = {
      {"Value", [](TColorButton& b) { b.setValue(true); }},
      {"Color", [](TColorButton& b) { b.setColor(gfx::clRed); }},
      {"LightColor", [](TColorButton& b) { b.setLightColor(gfx::clRed); }},
      {"ShadowColor", [](TColorButton& b) { b.setShadowColor(gfx::clRed); }},
      {"LightOn", [](TColorButton& b) { b.setLightOn(true); }},
      {"LightOff", [](TColorButton& b) { b.setLightOff(true); }},
      {"Style", [](TColorButton& b) { b.setStyle(TToggleStyle::Toggle); }},
      {"ALign", [](TColorButton& b) { b.setALign(TAlignStyle::AlignRight); }},
      {"Caption", [](TColorButton& b) { b.setCaption("x"); }},
  };
  for (const auto& c : changes) {
    TestForm form(200, 100, kBack);
    auto& b = form.add<TColorButton>();
    form.settle();
    c.write(b);
    // The form was settled just before, so the dirty area comes from this write alone and has to
    // equal the button's rectangle exactly.
    EXPECT_EQ(form.dirtyRect(), b.boundsRect()) << c.name << " changed";
    form.settle();
    c.write(b);
    EXPECT_TRUE(form.dirtyRect().empty()) << c.name << " written again";
  }
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  form.settle();
  b.setGroupIndex(3);
  EXPECT_EQ(b.groupIndex(), 3);
  EXPECT_TRUE(form.dirtyRect().empty()) << "GroupIndex repaints nothing";
}

TEST_F(ColorButtonTest, AboutShowsThePlainBoxThenYieldsItsText) {
  TestForm form(200, 100, kBack);
  auto& b = form.add<TColorButton>();
  BoxLog log;
  // Installed before the call, so that the box About raises is recorded.
  log.install();
  EXPECT_EQ(b.About(), "Press click to get details");
  ASSERT_EQ(log.boxes.size(), 1u);
  EXPECT_EQ(log.boxes[0].text, "Please, read readme.txt about usage");
  EXPECT_EQ(log.boxes[0].kind, ui::MessageKind::Plain);
  EXPECT_EQ(log.boxes[0].caption, "");
}

// Two buttons side by side, with `b` recording its value at each click. `form` is declared first
// because members are initialised in that order and both references come from it.
class PressTest : public ColorButtonTest {
 protected:
  PressTest() {
    b.setBounds(10, 10, 50, 30);
    other.setBounds(100, 10, 50, 30);
    b.onClick = [this](ui::Control&) { clicks.push_back(b.value()); };
  }
  TestForm form{200, 100, kBack};
  TColorButton& b = form.add<TColorButton>();
  TColorButton& other = form.add<TColorButton>();
  std::vector<bool> clicks;  // the button's value while each click was handled
  const ui::Point inside{20, 20};
  // Lies over neither button, so a release here happens off the pressed one.
  const ui::Point outside{180, 80};
};

TEST_F(PressTest, LeftPressShowsDownAndTheClickComesWhileStillDown) {
  ui::headless::press(form, inside);
  EXPECT_TRUE(b.value());
  EXPECT_EQ(form.activeControl(), &b);
  ui::headless::release(form, inside);
  EXPECT_FALSE(b.value());
  // The click handler saw true, so the click is raised before the release puts the value back.
  EXPECT_EQ(clicks, std::vector<bool>{true});
}

TEST_F(PressTest, LeftReleaseOffTheButtonStillReleasesItWithoutAClick) {
  ui::headless::press(form, inside);
  ui::headless::release(form, outside);
  EXPECT_FALSE(b.value());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(PressTest, RightButtonWorksTheFacesWithoutAClick) {
  ui::headless::press(form, inside, ui::MouseButton::Right);
  EXPECT_TRUE(b.value());
  ui::headless::release(form, inside, ui::MouseButton::Right);
  EXPECT_FALSE(b.value());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(PressTest, RightReleaseOffTheButtonLeavesItDownUntilAReleaseOverIt) {
  ui::headless::press(form, inside, ui::MouseButton::Right);
  // A right release elsewhere does not reach the button, unlike a left one, so it stays down.
  ui::headless::release(form, outside, ui::MouseButton::Right);
  EXPECT_TRUE(b.value());
  // A middle release raises it although the right button pressed it: the release is not matched to
  // the button that began the press.
  ui::headless::release(form, inside, ui::MouseButton::Middle);
  EXPECT_FALSE(b.value());
}

TEST_F(PressTest, SecondPressOfADoubleClickRaisesTheDoubleClickInsteadOfAClick) {
  int doubles = 0;
  b.onDblClick = [&](ui::Control&) {
    ++doubles;
    EXPECT_FALSE(b.value()) << "the double click comes before the press handling";
  };
  ui::headless::doubleClick(form, inside);
  EXPECT_EQ(doubles, 1);
  // The single entry is from the first press and release. The second press raises the double
  // click, then still goes down and comes up, but adds no click.
  EXPECT_EQ(clicks, std::vector<bool>{true});
  EXPECT_FALSE(b.value());
}

TEST_F(PressTest, TogglePressesInvertAndReleasesChangeNothing) {
  b.setStyle(TToggleStyle::Toggle);
  // The press inverts the value before the click is raised, so the handler already sees true, and
  // the release leaves it there.
  ui::headless::click(form, inside);
  EXPECT_TRUE(b.value());
  EXPECT_EQ(clicks, std::vector<bool>{true});
  ui::headless::press(form, inside, ui::MouseButton::Right);
  EXPECT_FALSE(b.value());
  ui::headless::release(form, inside, ui::MouseButton::Right);
  EXPECT_FALSE(b.value());
}

TEST_F(PressTest, PressRepaintsAlsoWhenTheValueDoesNotChange) {
  b.setValue(true);
  // Focus is taken beforehand, so the repaint counted below cannot come from a change of focus.
  // The value is already true, so it cannot come from the value setter either.
  b.setFocus();
  form.settle();
  const int before = ui::headless::presentCount(form);
  ui::headless::press(form, inside, ui::MouseButton::Right);
  form.settle();
  EXPECT_TRUE(b.value());
  EXPECT_GT(ui::headless::presentCount(form), before);
}

TEST_F(PressTest, ToggleWithGroupReleasesTheParentsOtherDownButtonsOnly) {
  auto& zeroGroup = form.add<TColorButton>();
  zeroGroup.setBounds(10, 50, 40, 30);
  zeroGroup.setStyle(TToggleStyle::Toggle);
  auto& box = form.add<ui::WinControl>();
  box.setBounds(100, 50, 90, 45);
  auto& elsewhere = box.add<TColorButton>();
  elsewhere.setBounds(0, 0, 40, 30);
  // Only `b` has a group number. `other` is a plain button and `zeroGroup` a toggle, both in group
  // 0, yet both come up: the parent decides which buttons are released, not a matching group or
  // style.
  b.setStyle(TToggleStyle::Toggle);
  b.setGroupIndex(1);
  other.setValue(true);  // a momentary button held down
  zeroGroup.setValue(true);
  elsewhere.setValue(true);

  ui::headless::press(form, inside);
  EXPECT_TRUE(b.value());
  EXPECT_FALSE(other.value());
  EXPECT_FALSE(zeroGroup.value());
  EXPECT_TRUE(elsewhere.value()) << "a button of another parent";
  ui::headless::release(form, inside);

  other.setValue(true);
  // This press turns `b` from down to up, and the others are released only when a press turns it
  // down.
  ui::headless::press(form, inside);  // toggled up: nothing else changes
  EXPECT_FALSE(b.value());
  EXPECT_TRUE(other.value());
}

TEST_F(PressTest, ToggleWithoutGroupLeavesTheOthersAlone) {
  // The group stays at its default of 0, which switches off the releasing of neighbours.
  b.setStyle(TToggleStyle::Toggle);
  other.setValue(true);
  ui::headless::press(form, inside);
  EXPECT_TRUE(b.value());
  EXPECT_TRUE(other.value());
}

}  // namespace
}  // namespace dm::test
