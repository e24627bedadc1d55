/*
 * Checks message boxes and modal forms, whose calls block until the box ends. A test therefore
 * registers a handler with headless::onModal first; showMessage or showModal runs it while the box
 * is open, and the handler looks at the box and ends it with a key, a click or a close request.
 * Findings leave the handler through captured locals and are compared once the blocking call has
 * returned. AnswerTest queues a ready-made answer in place of a handler.
 */
#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

class ModalTest : public UiTest {};

// One message kind, the caption the box must take from it, and whether a picture goes with it.
struct KindCase {
  MessageKind kind;
  const char* caption;
  bool picture;
};

class MessageKindTest : public ModalTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MessageKindTest, TheBoxCarriesItsKindsCaptionPictureAndOneOkButtonCentred) {
  const auto& c = GetParam();
  bool seen = false;
  headless::onModal([&](Form& modal) {
    auto* box = dynamic_cast<MessageBox*>(&modal);
    // ASSERT_NE leaves this lambda, not the test. Since seen is set after it, the check at the end
    // fails both for a handler that never ran and for a box of the wrong type.
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->caption(), c.caption);
    EXPECT_EQ(box->text(), "Something happened");
    EXPECT_EQ(box->okButton().caption(), "&OK");
    EXPECT_EQ(box->children().size(), 1u) << "one button and nothing else";
    EXPECT_EQ(box->left(), (app().screenWidth() - box->width()) / 2);
    EXPECT_EQ(box->top(), (app().screenHeight() - box->height()) / 2);
    EXPECT_EQ(!box->pictureRect().empty(), c.picture);
    if (c.picture) {
      const Rect p = box->pictureRect();
      // Compares a point inside the picture with one near the box's corner, so the test needs no
      // knowledge of the picture's colours, just that it differs from the background there.
      EXPECT_NE(headless::pixel(*box, p.left + 16, p.top + 16), headless::pixel(*box, 2, 2))
          << "the picture is on the screen";
    }
    EXPECT_TRUE(box->okButton().focused());
    // The plain kind has an empty caption and would leave the file without a distinguishing name,
    // so it is given one; the others yield names such as ui_box_Warning.png.
    const std::string file = std::string("ui_box_") + (*c.caption ? c.caption : "Plain") + ".png";
    EXPECT_TRUE(headless::savePng(*box, headless::artefactDir() / file));
    headless::key(*box, Key::Enter);
  });
  EXPECT_TRUE(showMessage("Something happened", c.kind));
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageKindTest,
                         ::testing::Values(KindCase{MessageKind::Warning, "Warning", true},
                                           KindCase{MessageKind::Information, "Information", true},
                                           KindCase{MessageKind::Error, "Error", true},
                                           KindCase{MessageKind::Plain, "", false}));

struct AnswerCase {
  // Becomes the test's suffix through the generator passed to INSTANTIATE_TEST_SUITE_P, so it has
  // to be unique and free of spaces and punctuation.
  const char* name;
  headless::Answer answer;
  bool ok;
};

class AnswerTest : public ModalTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OnlyTheCloseCommandReturnsNotOk) {
  headless::queueAnswers({GetParam().answer});
  EXPECT_EQ(showMessage("text", MessageKind::Warning), GetParam().ok);
  // Zero shows that the box took its result from the queue.
  EXPECT_EQ(headless::pendingAnswers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Values(AnswerCase{"Ok", headless::Answer::ok, true},
                                           AnswerCase{"Enter", headless::Answer::enter, true},
                                           AnswerCase{"Escape", headless::Answer::escape, true},
                                           AnswerCase{"Close", headless::Answer::close, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModalTest, LongTextIsBrokenBetweenWordsAndTheBoxGrowsToHoldIt) {
  // The words have no place to break inside them, so the two spaces are the sole candidates. The
  // box must come out wider than one 60-character word, yet under 600.
  const std::string longLine(60, 'x');
  const std::string text = longLine + " " + longLine + " " + longLine;
  int width = 0;
  int oneLineHeight = 0;
  headless::onModal([&](Form& box) {
    width = box.width();
    headless::key(box, Key::Enter);
  });
  showMessage(text, MessageKind::Plain);
  EXPECT_LT(width, 600) << "wrapped, not one 180-character line";
  // Measures a one-line box for comparison. It is of the plain kind as well, so no picture affects
  // either height.
  headless::onModal([&](Form& box) {
    oneLineHeight = box.height();
    headless::key(box, Key::Enter);
  });
  showMessage("short", MessageKind::Plain);
  // The box has its final size once constructed, so it can be measured without being shown.
  MessageBox tall(text, MessageKind::Plain);
  EXPECT_GT(tall.height(), oneLineHeight);
  EXPECT_GT(tall.width(), gfx::Font{}.textWidth(longLine));
}

TEST_F(ModalTest, TimersKeepFiringWhileABoxIsOpenOnTheSameClock) {
  Timer t;
  t.setInterval(200);
  int ticks = 0;
  t.onTimer = [&](Timer&) { ++ticks; };
  const Millis start = app().now();
  headless::onModal([&](Form& box) {
    // Time moves while showMessage is still blocked. The tick due exactly at the end counts: 200,
    // 400, 600, 800 and 1000 make five.
    headless::advance(1000);
    headless::click(static_cast<MessageBox&>(box).okButton());
  });
  EXPECT_TRUE(showMessage("wait", MessageKind::Information));
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(app().now() - start, 1000);
}

TEST_F(ModalTest, WindowsBehindABoxKeepRepaintingFromTimers) {
  TestForm main(100, 60, gfx::clWhite);
  auto& card = main.add<Probe>(gfx::clRed);
  card.setBounds(10, 10, 20, 20);
  // Paints the red card before the box opens, so that a white pixel later means the timer hid it
  // and not that it was never drawn.
  app().processPending();
  Timer flash;
  flash.setInterval(200);
  flash.onTimer = [&](Timer&) { card.setVisible(!card.visible()); };
  std::vector<gfx::TColor> seen;
  headless::onModal([&](Form& box) {
    for (int i = 0; i < 3; ++i) {
      headless::advance(200);
      // The point (15,15) lies inside the card, which covers 10 to 29 both ways. The ticks at 200,
      // 400 and 600 hide, show and hide it again, giving white, red, white.
      seen.push_back(headless::pixel(main, 15, 15));
    }
    headless::key(box, Key::Enter);
  });
  showMessage("Exiting", MessageKind::Information, main.handle());
  EXPECT_EQ(seen, (std::vector<gfx::TColor>{gfx::clWhite, gfx::clRed, gfx::clWhite}));
}

TEST_F(ModalTest, InputToOtherWindowsIsRefusedWhileABoxIsOpen) {
  TestForm main(200, 100);
  auto& button = main.add<Button>();
  button.setBounds(10, 10, 75, 25);
  int clicks = 0;
  button.onClick = [&](Control&) { ++clicks; };
  // Gives the Enter and Space sent to the form a target: if they were let through, the button
  // would count clicks.
  main.setActiveControl(&button);
  headless::onModal([&](Form& box) {
    headless::click(button);
    headless::key(main, Key::Enter);
    headless::key(main, Key::Space);
    headless::requestClose(main);
    headless::key(box, Key::Escape);
  });
  EXPECT_TRUE(showMessage("busy", MessageKind::Information, main.handle()));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(main.visible()) << "the close command was refused too";
  headless::click(button);
  EXPECT_EQ(clicks, 1) << "input is accepted again after the box";
}

TEST_F(ModalTest, TheBoxIsOwnedByTheGivenWindowOrTheApplicationsOwner) {
  TestForm main(100, 50);
  WindowHandle owner = 0;
  headless::onModal([&](Form& box) {
    owner = box.owner();
    headless::key(box, Key::Enter);
  });
  showMessage("x", MessageKind::Plain, main.handle());
  EXPECT_EQ(owner, main.handle());
  app().setOwnerWindow(main.handle());
  showMessage("x", MessageKind::Plain);
  // Reset while main still exists, so that the application does not keep the handle of a destroyed
  // window.
  app().setOwnerWindow(0);
  EXPECT_EQ(owner, main.handle());
}

TEST_F(ModalTest, BoxesOpenedFromATimerDuringABoxNestOnTheSameLoop) {
  Timer t;
  t.setInterval(100);
  std::vector<std::string> log;
  t.onTimer = [&](Timer& self) {
    // Timers go on firing during a box, so without this the same timer would open a further inner
    // box 100 later.
    self.setEnabled(false);
    log.push_back("inner opens");
    log.push_back(showMessage("inner", MessageKind::Error) ? "inner ok" : "inner closed");
  };
  headless::onModal([&](Form& modal) {
    auto& box = static_cast<MessageBox&>(modal);
    // The handler runs for both boxes. For the outer one with an empty log it advances to the
    // tick, which opens the inner box from within advance(); the inner box is closed and logged as
    // "inner closed". The handler is then called again for the outer box, finds the log filled and
    // presses Enter. Without the log test it would keep advancing and never end the outer box.
    if (box.text() == "outer" && log.empty()) {
      headless::advance(100);
      return;
    }
    if (box.text() == "inner") {
      headless::requestClose(box);
      return;
    }
    headless::key(box, Key::Enter);
  });
  EXPECT_TRUE(showMessage("outer", MessageKind::Warning));
  EXPECT_EQ(log, (std::vector<std::string>{"inner opens", "inner closed"}));
}

TEST_F(ModalTest, CloseActionNoneKeepsTheWindowAndHideIsTheDefault) {
  TestForm a(50, 50);
  bool asked = false;
  a.onClose = [&](Form&, CloseAction& action) {
    asked = true;
    action = CloseAction::caNone;
  };
  headless::requestClose(a);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(a.visible());
  TestForm b(50, 50);
  headless::requestClose(b);
  EXPECT_FALSE(b.visible());
}

TEST_F(ModalTest, AFormRunsModalUntilAButtonGivesItAResult) {
  Form dialog;
  dialog.setClientSize(200, 80);
  auto& cancel = dialog.add<Button>();
  cancel.setModalResult(ModalResult::mrCancel);
  auto& ok = dialog.add<Button>();
  // Moved away from the cancel button, which keeps its default position, so the two do not share a
  // spot when this one is clicked.
  ok.setLeft(100);
  ok.setModalResult(ModalResult::mrOk);
  headless::onModal([&](Form&) { headless::click(ok); });
  EXPECT_EQ(dialog.showModal(), ModalResult::mrOk);
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(app().modalForm(), nullptr);
}

}  // namespace
}  // namespace dm::ui::test
