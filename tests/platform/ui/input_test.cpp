/*
 * Tests which control receives mouse presses, moves, releases and clicks, and in what order. Two
 * probes on a form write each event they get into a shared log, with the position relative to
 * themselves, and most tests compare the whole log with the expected one. The table covers capture
 * by the three mouse buttons. The other tests cover overlapping, hidden and disabled controls, and
 * a control that leaves the form during its own click.
 */
#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

using Log = std::vector<std::string>;

class InputTest : public UiTest {
 protected:
  // Runs after the member initialisers below, so both probes already exist here. They cover x 10
  // to 59 and x 100 to 149, both with y 10 to 49, which leaves a gap between them and free space
  // underneath.
  InputTest() : form(200, 100, gfx::clWhite) {
    a.setName("a");
    a.setBounds(10, 10, 50, 40);
    b.setName("b");
    b.setBounds(100, 10, 50, 40);
  }
  // Declared before the form and the probes: they are given its address, and members are destroyed
  // in reverse order, so the log outlives them.
  Log log;
  TestForm form;
  Probe& a = form.add<Probe>(gfx::clRed, &log);
  Probe& b = form.add<Probe>(gfx::clLime, &log);
};

struct PressRelease {
  const char* name;
  MouseButton button;
  // Both points are in form coordinates, while the log shows positions within the control: (20,
  // 20) on "a" reads 10,10.
  Point pressAt;
  Point releaseAt;
  Log expected;
};

class PressReleaseTest : public InputTest, public ::testing::WithParamInterface<PressRelease> {};

TEST_P(PressReleaseTest, CaptureAndClickFollowTheButton) {
  const auto& c = GetParam();
  headless::press(form, c.pressAt, c.button);
  headless::release(form, c.releaseAt, c.button);
  EXPECT_EQ(log, c.expected);
}

// The left button binds the pointer to the pressed control: a release at (120, 20), over "b",
// still goes to "a" as 110,10, and so does one over no control. Right and middle bind nothing, so
// the same release goes to "b" as 20,10. A click needs the left button and a release inside, and
// is logged before that release.
INSTANTIATE_TEST_SUITE_P(Buttons, PressReleaseTest,
                         ::testing::Values(PressRelease{"LeftInsideClicksBeforeTheRelease",
                                                        MouseButton::Left,
                                                        {20, 20},
                                                        {25, 30},
                                                        {"a:pressL@10,10", "a:click", "a:releaseL@15,20"}},
                                           PressRelease{"LeftReleasedElsewhereGoesToTheCapturingControlWithoutAClick",
                                                        MouseButton::Left,
                                                        {20, 20},
                                                        {120, 20},
                                                        {"a:pressL@10,10", "a:releaseL@110,10"}},
                                           PressRelease{"LeftReleasedOffEveryControlStillReachesTheCapture",
                                                        MouseButton::Left,
                                                        {20, 20},
                                                        {80, 80},
                                                        {"a:pressL@10,10", "a:releaseL@70,70"}},
                                           PressRelease{"RightInsideHasNoClick",
                                                        MouseButton::Right,
                                                        {20, 20},
                                                        {21, 21},
                                                        {"a:pressR@10,10", "a:releaseR@11,11"}},
                                           PressRelease{"RightDoesNotCaptureItsReleaseGoesWhereThePointerIs",
                                                        MouseButton::Right,
                                                        {20, 20},
                                                        {120, 20},
                                                        {"a:pressR@10,10", "b:releaseR@20,10"}},
                                           PressRelease{"MiddleDoesNotCaptureEither",
                                                        MouseButton::Middle,
                                                        {20, 20},
                                                        {120, 20},
                                                        {"a:pressM@10,10", "b:releaseM@20,10"}},
                                           PressRelease{"MiddleInsideHasNoClick",
                                                        MouseButton::Middle,
                                                        {110, 20},
                                                        {111, 20},
                                                        {"b:pressM@10,10", "b:releaseM@11,10"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, MovesGoToTheCapturingControlUntilTheLeftRelease) {
  std::vector<Point> seen;
  a.onMouseMove = [&](Control&, const MoveEvent& e) { seen.push_back(e.pos); };
  headless::press(form, {20, 20});
  headless::move(form, {150, 90});
  headless::release(form, {150, 90});
  // The capture has ended and (150, 90) lies outside "a", so this move must not be seen; the one
  // before the release gave (140, 80).
  headless::move(form, {150, 90});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (Point{140, 80}));
}

// The first press and release make an ordinary click. The second press is announced by the double
// click, and its release brings no click of its own.
TEST_F(InputTest, DoubleClickRaisesDoubleClickBeforeThePressAndNoSecondClick) {
  headless::doubleClick(form, {20, 20});
  EXPECT_EQ(log,
            (Log{"a:pressL@10,10", "a:click", "a:releaseL@10,10", "a:dblclick", "a:pressL@10,10", "a:releaseL@10,10"}));
}

TEST_F(InputTest, TheLaterOverlappingControlGetsThePointer) {
  auto& top = form.add<Probe>(gfx::clBlue, &log);
  top.setName("top");
  // Overlaps the right part of "a", so (45, 15) lies in both; the logged 5,5 shows that the
  // position is relative to the upper one.
  top.setBounds(40, 10, 30, 30);
  headless::click(form, {45, 15});
  EXPECT_EQ(log, (Log{"top:pressL@5,5", "top:click", "top:releaseL@5,5"}));
}

TEST_F(InputTest, AWindowedControlTakesThePointerOverAWindowlessOneCreatedLater) {
  auto& w = form.add<WinProbe>(gfx::clBlue, &log);
  w.setName("w");
  w.setBounds(0, 0, 30, 30);
  // Same place and size as "w" and created after it, so by creation order alone it would win.
  auto& g = form.add<Probe>(gfx::clRed, &log);
  g.setName("g");
  g.setBounds(0, 0, 30, 30);
  headless::click(form, {5, 5});
  EXPECT_EQ(log, (Log{"w:press", "w:click", "w:release"}));
}

TEST_F(InputTest, HiddenAndDisabledWindowlessControlsLetThePointerThrough) {
  // Covers "a" exactly. Both clicks must therefore reach "a" with the same positions as if nothing
  // lay above it, once with the cover hidden and once with it shown but disabled.
  auto& over = form.add<Probe>(gfx::clBlue, &log);
  over.setName("over");
  over.setBounds(10, 10, 50, 40);
  over.hide();
  headless::click(form, {20, 20});
  over.show();
  over.setEnabled(false);
  headless::click(form, {20, 20});
  EXPECT_EQ(log,
            (Log{"a:pressL@10,10", "a:click", "a:releaseL@10,10", "a:pressL@10,10", "a:click", "a:releaseL@10,10"}));
}

// Unlike a disabled windowless control, it does not pass the click on: "a" lies right beneath and
// logs nothing either.
TEST_F(InputTest, ADisabledWindowedControlSwallowsThePointer) {
  auto& w = form.add<WinProbe>(gfx::clBlue, &log);
  w.setName("w");
  w.setBounds(10, 10, 50, 40);
  w.setEnabled(false);
  headless::click(form, {20, 20});
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, AControlDestroyedByItsClickGetsNoRelease) {
  auto& plain = form.add<GraphicControl>();
  plain.setBounds(30, 60, 20, 20);
  bool released = false;
  std::unique_ptr<Control> kept;
  // Takes the control out of the form while its click is being handled. Ownership moves to kept,
  // so the object is still alive when its handler returns.
  plain.onClick = [&](Control& c) { kept = form.release(c); };
  plain.onMouseUp = [&](Control&, const MouseEvent&) { released = true; };
  headless::click(form, {35, 65});
  EXPECT_TRUE(kept != nullptr);
  // The click comes before the release, so by the time the release is due the control has already
  // left the form.
  EXPECT_FALSE(released);
}

TEST_F(InputTest, ClickEventFiresForAPlainControl) {
  auto& plain = form.add<GraphicControl>();
  plain.setBounds(0, 60, 20, 20);
  int clicks = 0;
  plain.onClick = [&](Control&) { ++clicks; };
  headless::click(plain);
  // The right button adds nothing to the count, which stays at the one left click.
  headless::click(plain, MouseButton::Right);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace dm::ui::test
