/*
 * Tests which control of a form has the keyboard focus and where key presses end up. The fixture
 * adds named buttons with a tab order, and its walk helper presses Tab repeatedly and notes the
 * name focused after each press. Other tests follow the focus through clicks, hiding, disabling
 * and showing, and check that Enter and Escape reach the default and cancel buttons. The last one
 * types into an edit.
 */
#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

class FocusTest : public UiTest {
 protected:
  TestForm form{300, 100};

  // The order is set after the button joins the form, so it can move buttons already there.
  Button& button(const char* name, int tabOrder) {
    auto& b = form.add<Button>();
    b.setName(name);
    b.setCaption(name);
    b.setTabOrder(tabOrder);
    return b;
  }
  // Gives a readable name even without a focus, so a walk that loses it fails with "(none)" in the
  // list.
  std::string focusedName() const { return form.activeControl() ? form.activeControl()->name() : "(none)"; }
  // Starts from the current focus and leaves it at the last stop, so a second walk continues where
  // the first ended.
  std::vector<std::string> tabWalk(int steps, Modifiers mods = Modifiers::none) {
    std::vector<std::string> names;
    for (int i = 0; i < steps; ++i) {
      headless::key(form, Key::Tab, mods);
      names.push_back(focusedName());
    }
    return names;
  }
};

// Three steps go to "second", into the panel to "inner", and round to "first". The backward walk
// starts there and so meets "inner" before "second". The panel itself is never a stop, only the
// button in it.
TEST_F(FocusTest, TabVisitsTabStopsInTabOrderSkippingHiddenDisabledAndNonTabStops) {
  auto& first = button("first", 0);
  button("hidden", 1).hide();
  button("disabled", 2).setEnabled(false);
  button("noStop", 3).setTabStop(false);
  button("second", 4);
  auto& panel = form.add<WinProbe>();
  panel.setName("panel");
  panel.setTabOrder(5);
  auto& inner = panel.add<Button>();
  inner.setName("inner");
  first.setFocus();
  EXPECT_EQ(tabWalk(3), (std::vector<std::string>{"second", "inner", "first"}));
  EXPECT_EQ(tabWalk(2, Modifiers::shift), (std::vector<std::string>{"inner", "second"}));
}

TEST_F(FocusTest, TabOrderNotCreationOrderDecides) {
  // As the game window does: the fifth hold button is made before the fourth.
  auto& c = button("c", 0);
  button("e", 1);
  // Taking the place 1 that "e" already has puts "d" before it and moves "e" back, hence the walk
  // d, e, c.
  button("d", 1);
  EXPECT_EQ(c.tabOrder(), 0);
  c.setFocus();
  EXPECT_EQ(tabWalk(3), (std::vector<std::string>{"d", "e", "c"}));
}

TEST_F(FocusTest, ChildrenOfAHiddenContainerAreSkipped) {
  button("a", 0).setFocus();
  auto& panel = form.add<WinProbe>();
  panel.add<Button>().setName("inside");
  panel.hide();
  // With the panel hidden "a" is the only stop left, so each Tab comes back to it.
  EXPECT_EQ(tabWalk(2), (std::vector<std::string>{"a", "a"}));
}

TEST_F(FocusTest, FocusEnterAndExitAreRaisedInOrder) {
  std::vector<std::string> log;
  auto& a = button("a", 0);
  auto& b = button("b", 1);
  for (Button* x : {&a, &b}) {
    x->onEnter = [&](Control& c) { log.push_back("enter " + c.name()); };
    x->onExit = [&](Control& c) { log.push_back("exit " + c.name()); };
  }
  a.setFocus();
  b.setFocus();
  // The old control hears of its loss before the new one hears of its gain.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
  EXPECT_TRUE(b.focused());
  EXPECT_FALSE(a.focused());
}

TEST_F(FocusTest, HidingOrDisablingTheFocusedControlDropsTheFocus) {
  auto& a = button("a", 0);
  a.setFocus();
  a.hide();
  EXPECT_EQ(form.activeControl(), nullptr);
  // Showing the control again is followed by an explicit setFocus, because hiding has cleared the
  // focus.
  a.show();
  a.setFocus();
  a.setEnabled(false);
  EXPECT_EQ(form.activeControl(), nullptr);
  a.setFocus();
  EXPECT_EQ(form.activeControl(), nullptr) << "a disabled control cannot take the focus";
}

TEST_F(FocusTest, APressOnAButtonFocusesItButAWindowlessControlTakesNoFocus) {
  auto& a = button("a", 0);
  a.setBounds(10, 10, 60, 25);
  auto& sb = form.add<SpeedButton>();
  sb.setBounds(100, 10, 25, 25);
  // Clicked first, while nothing has the focus, so that a focus wrongly taken would show.
  headless::click(sb);
  EXPECT_EQ(form.activeControl(), nullptr);
  headless::click(a);
  EXPECT_TRUE(a.focused());
}

struct DialogKey {
  const char* name;
  Key key;
  bool focusPlain;  // focus a button that is neither default nor cancel
  // Name of the button that must be pressed, or empty when none may be.
  std::string expected;
  bool held = false;  // the window system's repeat of a held key
};

class DialogKeyTest : public FocusTest, public ::testing::WithParamInterface<DialogKey> {};

TEST_P(DialogKeyTest, EnterAndEscapePressTheRightButton) {
  std::string pressed;
  auto& ok = button("ok", 0);
  ok.setDefault(true);
  auto& cancel = button("cancel", 1);
  cancel.setCancel(true);
  auto& plain = button("plain", 2);
  // Gets the focus in the cases without focusPlain, so that Enter and Escape start from a control
  // that is no button.
  auto& edit = form.add<Edit>();
  edit.setName("edit");
  // One handler serves all three buttons and stores the name of the last one pressed.
  for (Button* b : {&ok, &cancel, &plain}) b->onClick = [&](Control& c) { pressed = c.name(); };
  if (GetParam().focusPlain)
    plain.setFocus();
  else
    edit.setFocus();
  if (GetParam().held) {
    headless::heldKey(form, GetParam().key);
  } else {
    headless::key(form, GetParam().key);
  }
  EXPECT_EQ(pressed, GetParam().expected);
}

// A focused button takes Enter before the default one does, but Escape goes to the cancel button
// in either case. Repeats of a held key press nothing, whichever button they would otherwise
// reach.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
                         ::testing::Values(DialogKey{"EnterPressesTheDefault", Key::Enter, false, "ok"},
                                           DialogKey{"EscapePressesTheCancel", Key::Escape, false, "cancel"},
                                           DialogKey{"EnterPressesTheFocusedButton", Key::Enter, true, "plain"},
                                           DialogKey{"SpacePressesTheFocusedButton", Key::Space, true, "plain"},
                                           DialogKey{"EscapeIgnoresTheFocusedButton", Key::Escape, true, "cancel"},
                                           DialogKey{"SpaceInAnEditTypesNothingElse", Key::Space, false, ""},
                                           DialogKey{"HeldEnterPressesNothing", Key::Enter, false, "", true},
                                           DialogKey{"HeldEnterOnAFocusedButtonPressesNothing", Key::Enter, true, "",
                                                     true},
                                           DialogKey{"HeldSpacePressesNothing", Key::Space, true, "", true},
                                           DialogKey{"HeldEscapePressesNothing", Key::Escape, false, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter and Escape find the buttons the form holds, however deep and whenever
// they came in; a hidden holder hides its buttons, a released one takes them away.
TEST_F(FocusTest, DialogKeysReachButtonsOfAHolderAddedAfterThem) {
  auto* holder = new WinControl;  // owned by the form once parented
  // The buttons become default and cancel while their holder has no form yet, so the form can
  // learn of them only when the holder is attached.
  auto& ok = holder->add<Button>();
  ok.setDefault(true);
  auto& cancel = holder->add<Button>();
  cancel.setCancel(true);
  std::string pressed;
  ok.onClick = [&](Control&) { pressed += "ok "; };
  cancel.onClick = [&](Control&) { pressed += "cancel "; };
  holder->setParent(form);
  headless::key(form, Key::Enter);
  headless::key(form, Key::Escape);
  EXPECT_EQ(pressed, "ok cancel ");

  // The text grows with each press, so an unchanged value proves that no further click came.
  holder->hide();
  headless::key(form, Key::Enter);
  EXPECT_EQ(pressed, "ok cancel ") << "a button in a hidden holder is not pressed";

  holder->show();
  Form other;
  other.show();
  // Moves the holder with its buttons to the other form; the key that follows still goes to the
  // first.
  holder->setParent(other);
  headless::key(form, Key::Enter);
  EXPECT_EQ(pressed, "ok cancel ") << "a button that left the form is not pressed";
}

TEST_F(FocusTest, ShowingAFormFocusesItsFirstTabStop) {
  Form f;
  f.setClientSize(100, 50);
  // Added first but no tab stop, so the focus must pass it over and go to the second button.
  auto& noStop = f.add<Button>();
  noStop.setTabStop(false);
  auto& b = f.add<Button>();
  f.show();
  EXPECT_EQ(f.activeControl(), &b);
}

TEST_F(FocusTest, AnEditTakesTypedTextUnlessReadOnly) {
  auto& edit = form.add<Edit>();
  edit.setFocus();
  headless::type(form, "ab c");
  headless::key(form, Key::Backspace);
  EXPECT_EQ(edit.text(), "ab ");
  // Sends a repeat alone, without a first press: it deletes the blank, while the repeated letter
  // below adds nothing.
  headless::heldKey(form, Key::Backspace);
  EXPECT_EQ(edit.text(), "ab") << "a held Backspace goes on deleting";
  headless::heldKey(form, Key::Character, U'x');
  EXPECT_EQ(edit.text(), "ab") << "a held letter types it once, not again and again";
  edit.setReadOnly(true);
  headless::type(form, "x");
  EXPECT_EQ(edit.text(), "ab");
}

}  // namespace
}  // namespace dm::ui::test
