// dealdesk.dll loaded as the terminal loads it, driven through its entry points
// and through the real game window on the headless backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "common/plug_message.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"
#include "tests/dealdesk/plug/dealdesk_library.h"
#include "tests/dealdesk/plug/test_terminal.h"
#include "tests/platform/sound/wave_file.h"

namespace dm {
namespace {

using test::DealdeskLibrary;
using test::TestTerminal;
using ui::headless::Answer;
using Codes = std::vector<uint16_t>;

// The instance most tests play as. Other callers take other numbers, such as kInst + 1 = 8 for a
// second binding and 500 for one that was never bound.
constexpr uint32_t kInst = 7;

class DealdeskModuleTest : public ::testing::Test {
 protected:
  // Both backends are chosen before a test opens a window, so the forms are headless and sounds
  // are recorded rather than played.
  static void SetUpTestSuite() {
    ui::headless::use();
    snd::selectBackend(snd::BackendKind::Recording);
  }

  // A failed load stops the test here, before an entry point that was not found could be called.
  // The terminal and the recorded sounds are shared by the whole program, so each test starts by
  // emptying them.
  void SetUp() override {
    ASSERT_EQ(lib().error(), "");
    terminal().reset();
    snd::clearRecorded();
  }

  // Runs after a failed assertion too, so a window left open does not reach the next test, where
  // PLUGINIT would bind it instead of making a new one. Tests may already have destroyed an
  // instance themselves; destroying it again has to be harmless.
  void TearDown() override {
    ui::headless::onModal({});
    for (uint32_t inst : opened_) {
      lib().PLUGDESTROY(inst);
    }
    terminal().reset();
  }

  static DealdeskLibrary& lib() { return DealdeskLibrary::instance(); }
  static TestTerminal& terminal() { return TestTerminal::instance(); }

  // PLUGINIT, the announcement and its answer: the state a game is played in.
  ui::Form& openGame(uint32_t inst = kInst) {
    // The acknowledgement only takes effect in the PLUGPROCESS after it, so the second call is
    // needed to get back to idle. Clearing the sent list then drops the opening smOpen, and a
    // test's expected codes start from its own actions.
    init(inst);
    lib().PLUGPROCESS(inst);
    command(inst, smOpenAck);
    lib().PLUGPROCESS(inst);
    terminal().clearSent();
    return form(inst);
  }

  uint16_t init(uint32_t inst = kInst) {
    // Noted before the call, so TearDown destroys the instance whatever PLUGINIT returns. A set
    // keeps one entry when a test opens the same instance twice.
    opened_.insert(inst);
    return lib().PLUGINIT(inst, 0);
  }

  // The cast from void* is unchecked, so the module must have stored exactly a ui::Form pointer as
  // its instance data. The reference dies with the window: fetch it again after PLUGDESTROY and a
  // new init.
  ui::Form& form(uint32_t inst = kInst) {
    auto* form = static_cast<ui::Form*>(terminal().instanceData(inst));
    EXPECT_NE(form, nullptr);
    return *form;
  }

  static ui::Control& control(ui::Form& form, const char* name) {
    ui::Control* found = form.findControl(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  static std::string caption(ui::Form& form, const char* labelName) {
    // A control of another class makes the reference cast throw, which fails the test instead of
    // reading a wrong object.
    return dynamic_cast<ui::Label&>(control(form, labelName)).caption();
  }

  static uint16_t command(uint32_t inst, uint16_t code) {
    TPlugMessage message = makePlugMessage(code);
    return lib().PLUGCOMMAND(inst, message.data(), message.length);
  }

  // Compares addresses and never dereferences the argument, so a pointer to a window already
  // destroyed may be passed.
  static bool gameFormExists(const ui::Form* game) {
    for (const ui::Form* form : ui::app().forms()) {
      if (form == game) return true;
    }
    return false;
  }

  // Answers the next message box: runs `whileOpen` with the box on the screen, then
  // leaves it with OK or with its close command.
  static void answerBox(std::function<void(ui::MessageBox&)> whileOpen, Answer answer) {
    // The handler runs later, when a click opens the box, so both arguments are captured by value.
    // Whatever whileOpen itself captures by reference must still be alive at that click.
    ui::headless::onModal([whileOpen, answer](ui::Form& modal) {
      auto& box = dynamic_cast<ui::MessageBox&>(modal);
      // Clearing the handler destroys this closure: keep what it holds first.
      auto run = whileOpen;
      const Answer how = answer;
      // One call answers one box: with the handler cleared first, a box opened by run or by the
      // click below is not answered by this closure again.
      ui::headless::onModal({});
      if (run) run(box);
      if (how == Answer::ok) {
        ui::headless::click(box.okButton());
      } else {
        ui::headless::requestClose(box);
      }
    });
  }

  std::set<uint32_t> opened_;
};

TEST_F(DealdeskModuleTest, ExportsOnlyTheFourEntryPoints) {
  // Collects the symbol names nm prints. A line such as "0000 T PLUGINIT" loses its newline and is
  // cut after the last space, leaving "PLUGINIT"; a line without a space is kept whole, since npos
  // + 1 is 0.
  auto names = [](const char* options) {
    std::string command = std::string("nm -D ") + options + " " + DealdeskLibrary::path();
    // The deleter is pclose, which also waits for nm to end. If popen fails the pointer is null,
    // the loop does not run and the empty set fails the comparison below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> found;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe.get())) {
      std::string text(line);
      text.erase(text.find_last_not_of("\n") + 1);
      found.insert(text.substr(text.find_last_of(' ') + 1));
    }
    return found;
  };
  std::set<std::string> table;
  for (const ExportRow& e : DealdeskEntryPoints::exports) table.insert(e.name);
  // Set equality works both ways: an entry point that is not exported fails, and so does any
  // further symbol that becomes visible.
  EXPECT_EQ(names("--defined-only"), table);
  EXPECT_EQ(table, (std::set<std::string>{"PLUGCOMMAND", "PLUGDESTROY", "PLUGINIT", "PLUGPROCESS"}));
  std::set<std::string> undefined = names("--undefined-only");
  // The terminal's services have to stay undefined in the module, so that they bind to the program
  // that loads it, here the test terminal.
  for (const char* service : {"TermGetWindow", "TermSetInstanceData", "TermGetInstanceData", "TermSendData"}) {
    EXPECT_TRUE(undefined.contains(service)) << service << " must come from the loader";
  }
}

TEST_F(DealdeskModuleTest, AScriptedGameReachesTheHostAsOpenTopTenScoreClose) {
  snd::setSounds(snd::test::wavesIn(DM_SOUNDS_DIR));
  ASSERT_EQ(init(), 1);
  ui::Form& game = form();
  EXPECT_TRUE(game.visible());
  EXPECT_EQ(game.caption(), "Drawmaster");
  EXPECT_EQ(game.clientWidth(), 492);
  EXPECT_EQ(game.clientHeight(), 351);
  ASSERT_FALSE(snd::recorded().empty());
  EXPECT_EQ(snd::recorded()[0].name, "cpvp6.wav");
  EXPECT_TRUE(snd::recorded()[0].found);

  // This first call sends the smOpen and returns 0. After the acknowledgement the next call
  // returns 1 once, and the one after that is back to 0 with nothing sent.
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  ASSERT_EQ(terminal().sentCodes(), Codes{smOpen});
  EXPECT_EQ(terminal().sent()[0].bytes, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_EQ(command(kInst, smOpenAck), 1);
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 1);
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);

  ui::headless::click(control(game, "DealOrDraw"));
  // A deal costs 10 of the 200 starting credits.
  EXPECT_EQ(caption(game, "Pot"), "190");
  ui::headless::click(control(game, "CardDeck2"));
  EXPECT_TRUE(control(game, "Hold2").visible());
  ui::headless::click(control(game, "DealOrDraw"));
  ui::headless::advance(3000);  // any count-up runs to its end
  // The hand is random here, so the final credits are read from the window and compared with the
  // score sent later, not with a fixed number.
  const int credits = std::stoi(caption(game, "Pot"));

  // The button only records a request; the smTopTen leaves in the PLUGPROCESS that follows.
  ui::headless::click(control(game, "ColorButton1"));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);

  std::string boxText;
  answerBox(
      [&](ui::MessageBox& box) {
        boxText = box.text();
        ui::headless::savePng(box, ui::headless::artefactDir() / "dealdesk_exit_box.png");
        // Exit has already asked for the score when the box appears, so this call inside the box
        // sends smScore. OK then asks for the close, which the call after the click sends.
        EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
      },
      Answer::ok);
  ui::headless::click(control(game, "btnQuit"));
  EXPECT_EQ(boxText, "Exiting ... Adds your name to High Score List. ");
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(command(kInst, smCloseAck), 2);

  ASSERT_EQ(terminal().sentCodes(), (Codes{smOpen, smTopTen, smScore, smClose}));
  const auto& sent = terminal().sent();
  // Messages with a score are 45 bytes long, while the open and the close are the bare 3-byte
  // header. The Top Ten was requested before Exit took the credits, so it carries 0 and not the
  // credits shown.
  EXPECT_EQ(sent[1].bytes.size(), 45u);
  EXPECT_EQ(sent[1].score(), 0);
  EXPECT_EQ(sent[2].bytes.size(), 45u);
  EXPECT_EQ(sent[2].score(), credits);
  EXPECT_EQ(sent[3].bytes.size(), 3u);

  lib().PLUGDESTROY(kInst);
  // Already destroyed above, so TearDown has nothing left to do for it.
  opened_.erase(kInst);
  EXPECT_FALSE(gameFormExists(&game));
  snd::setSounds({});
}

// There is one pending request, not a queue. Exit asks for the score, but OK asks for the close
// before any PLUGPROCESS has run, so the score is replaced and never sent. The second call shows
// that the close goes out once.
TEST_F(DealdeskModuleTest, ExitConfirmedBeforeAnyProcessSendsOnlyTheClose) {
  ui::Form& game = openGame();
  answerBox({}, Answer::ok);
  ui::headless::click(control(game, "btnQuit"));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(terminal().sentCodes(), Codes{smClose});
}

// The later request wins here as well: Exit's score replaces the Top Ten that had not been sent.
// No hand was dealt, so the score is the starting 200.
TEST_F(DealdeskModuleTest, TopTenThenExitSendsOnlyTheScore) {
  ui::Form& game = openGame();
  ui::headless::click(control(game, "ColorButton1"));
  answerBox([](ui::MessageBox&) { lib().PLUGPROCESS(kInst); }, Answer::close);
  ui::headless::click(control(game, "btnQuit"));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  ASSERT_EQ(terminal().sentCodes(), Codes{smScore});
  EXPECT_EQ(terminal().sent()[0].score(), 200);
  EXPECT_TRUE(game.visible()) << "a box closed without OK leaves the game running";
}

// The acknowledgement overwrites the pending score with the acknowledged state. PLUGPROCESS
// therefore returns 1, as after a normal opening, and sends nothing.
TEST_F(DealdeskModuleTest, AnOpenAckWhileTheScoreIsPendingReplacesIt) {
  ui::Form& game = openGame();
  answerBox(
      [](ui::MessageBox&) {
        EXPECT_EQ(command(kInst, smOpenAck), 1);
        EXPECT_EQ(lib().PLUGPROCESS(kInst), 1);
      },
      Answer::close);
  ui::headless::click(control(game, "btnQuit"));
  EXPECT_TRUE(terminal().sent().empty());
}

// Exit takes the credits, 190 after one deal, and closing the box without OK does not take them
// back. The Top Ten asked for afterwards therefore carries 190 instead of 0.
TEST_F(DealdeskModuleTest, ATopTenAfterAScoreCarriesThatScore) {
  ui::Form& game = openGame();
  ui::headless::click(control(game, "DealOrDraw"));
  answerBox([](ui::MessageBox&) { lib().PLUGPROCESS(kInst); }, Answer::close);
  ui::headless::click(control(game, "btnQuit"));
  ui::headless::click(control(game, "ColorButton1"));
  lib().PLUGPROCESS(kInst);
  ASSERT_EQ(terminal().sentCodes(), (Codes{smScore, smTopTen}));
  EXPECT_EQ(terminal().sent()[0].score(), 190);
  EXPECT_EQ(terminal().sent()[1].score(), 190);
}

TEST_F(DealdeskModuleTest, ASecondInitBindsTheSameWindowAndAnnouncesAgain) {
  ui::Form& game = openGame();
  // Hidden by hand so that a second init that showed the window again would be noticed.
  game.hide();
  const size_t forms = ui::app().forms().size();
  const uint32_t second = kInst + 1;
  EXPECT_EQ(init(second), 1);
  EXPECT_EQ(ui::app().forms().size(), forms);
  EXPECT_EQ(&form(second), &game);
  EXPECT_FALSE(game.visible()) << "not shown again";
  // The owner window is asked for when the window is made; binding a second instance to it does
  // not ask again.
  EXPECT_EQ(terminal().getWindowCalls(), 1);
  EXPECT_EQ(lib().PLUGPROCESS(second), 0);
  ASSERT_EQ(terminal().sentCodes(), Codes{smOpen});
  EXPECT_EQ(terminal().sent()[0].inst, second);
}

TEST_F(DealdeskModuleTest, InitAfterDestroyMakesAndShowsANewWindow) {
  // Kept as a pointer because the window is destroyed next; from then on only its address is
  // compared. The new window may get the same address, so the two are not compared with each
  // other.
  ui::Form* first = &openGame();
  lib().PLUGDESTROY(kInst);
  EXPECT_FALSE(gameFormExists(first));
  EXPECT_TRUE(terminal().sent().empty()) << "the close request ends with the window";
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 1);

  EXPECT_EQ(init(), 1);
  ui::Form& second = form();
  EXPECT_TRUE(gameFormExists(&second));
  EXPECT_TRUE(second.visible());
  // The new window starts with fresh credits.
  EXPECT_EQ(caption(second, "Pot"), "200");
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(terminal().sentCodes(), Codes{smOpen});
}

TEST_F(DealdeskModuleTest, CodesTheClientDoesNotActOnChangeNothing) {
  // Pairs of a code and the result expected from PLUGCOMMAND. Of these codes only smCloseAck gives
  // 2, and even that leaves the pending request alone.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {smScoreAck, 1}, {smTopTenAck, 1}, {7, 1},        {smOpen, 1},     {smClose, 1},
      {smScore, 1},    {smTopTen, 1},    {smResync, 1}, {smCloseAck, 2}, {0xFFFF, 1},
  };
  for (auto [code, result] : cases) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    ui::Form& game = openGame();
    ui::headless::click(control(game, "ColorButton1"));  // a pending request
    EXPECT_EQ(command(kInst, code), result);
    EXPECT_TRUE(terminal().sent().empty());
    lib().PLUGPROCESS(kInst);
    EXPECT_EQ(terminal().sentCodes(), Codes{smTopTen}) << "the request is still pending";
    // Without this the next round's init would bind the same window instead of making a new one.
    lib().PLUGDESTROY(kInst);
  }
}

TEST_F(DealdeskModuleTest, AReannounceIsAnsweredWithAnOpenAtOnce) {
  ui::Form& game = openGame();
  ui::headless::click(control(game, "ColorButton1"));
  // The answer leaves inside PLUGCOMMAND itself, without waiting for a PLUGPROCESS, and it uses up
  // the pending request: the Top Ten is not sent later.
  EXPECT_EQ(command(kInst, smReannounce), 0);
  ASSERT_EQ(terminal().sentCodes(), Codes{smOpen});
  EXPECT_EQ(terminal().sent()[0].bytes, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(terminal().sent().size(), 1u) << "the Top Ten request was replaced";
}

TEST_F(DealdeskModuleTest, MessagesShorterThanTheHeaderAreIgnored) {
  openGame();
  // The bytes hold a whole smOpenAck and only the length given is too short. Had it been read
  // anyway, the PLUGPROCESS below would return 1 instead of 0.
  const uint8_t ack[] = {1, smOpenAck, 0};
  for (uint16_t length : {0, 1, 2}) {
    EXPECT_EQ(lib().PLUGCOMMAND(kInst, ack, length), 1) << "length " << length;
  }
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0) << "still idle, not csOpenAcked";
  EXPECT_EQ(lib().PLUGCOMMAND(kInst, nullptr, 0), 1);
}

// Tried first with no window and then beside a running game, because the window is shared and a
// stranger must not reach it through another instance. smReannounce is the strict case: a bound
// instance would answer it at once.
TEST_F(DealdeskModuleTest, AnInstanceThatInitNeverBoundTouchesNothing) {
  const uint32_t stranger = 500;
  EXPECT_EQ(lib().PLUGPROCESS(stranger), 1) << "no window at all";
  EXPECT_EQ(command(stranger, smOpenAck), 1);
  lib().PLUGDESTROY(stranger);

  ui::Form& game = openGame();
  EXPECT_EQ(lib().PLUGPROCESS(stranger), 1);
  EXPECT_EQ(command(stranger, smReannounce), 1);
  lib().PLUGDESTROY(stranger);
  EXPECT_TRUE(gameFormExists(&game));
  EXPECT_TRUE(game.visible());
  EXPECT_TRUE(terminal().sent().empty());
}

TEST_F(DealdeskModuleTest, ProcessWhileALongMessageIsOutSendsNothing) {
  ui::Form& game = openGame();
  // Stays -1 until the hook has run, so the check for 1 also proves that the nested call happened.
  // Only the first nested result is kept.
  int nested = -1;
  terminal().setSendHook([&](uint32_t inst) {
    if (nested < 0) nested = lib().PLUGPROCESS(inst);
  });
  ui::headless::click(control(game, "ColorButton1"));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  // The window is in its sending state during the send, so the nested call finds no request and
  // the message goes out once.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(terminal().sentCodes(), Codes{smTopTen});
}

TEST_F(DealdeskModuleTest, DestroyWhileAMessageBoxIsOpenWaitsForItsHandler) {
  for (const char* button : {"SpeedButton1", "btnQuit"}) {
    SCOPED_TRACE(button);
    ui::Form& game = openGame();
    bool stillThereInTheBox = false;
    // The handler may run more than once while the box is up; the flag, kept in the closure,
    // limits the destroy to the first time.
    ui::headless::onModal([&, done = false](ui::Form&) mutable {
      if (done) return;
      done = true;
      // As a terminal would on losing the host: the box's loop runs its network too.
      lib().PLUGDESTROY(kInst);
      // Freeing the window here would pull it from under the click handler still waiting for the
      // box, so PLUGDESTROY has to put it off until that handler returns.
      stillThereInTheBox = gameFormExists(&game);
    });
    ui::headless::click(control(game, button));
    ui::headless::onModal({});
    EXPECT_TRUE(stillThereInTheBox);
    EXPECT_FALSE(gameFormExists(&game)) << "gone once the click's handler has returned";
    EXPECT_EQ(lib().PLUGPROCESS(kInst), 1) << "the instance has no window any more";
  }
}

TEST_F(DealdeskModuleTest, AGameEndedInsideTheSendOfItsCloseIsGone) {
  ui::Form& game = openGame();
  bool ended = false;
  // As a terminal that delivers at once: smCloseAck comes back inside the send.
  terminal().setSendHook([&](uint32_t inst) {
    // exchange returns the old value, so the first send does the work and any later one returns at
    // once.
    if (std::exchange(ended, true)) return;
    EXPECT_EQ(command(inst, smCloseAck), 2);
    lib().PLUGDESTROY(inst);
  });
  answerBox({}, Answer::ok);
  ui::headless::click(control(game, "btnQuit"));
  // The window is destroyed while this call is still inside its send. It must return 0 without
  // touching the window again.
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  terminal().setSendHook(nullptr);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(gameFormExists(&game));
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 1) << "the instance has no window any more";
  EXPECT_EQ(terminal().sentCodes(), Codes{smClose});
}

TEST_F(DealdeskModuleTest, ThePlatformsCloseCommandHidesAndAsksToClose) {
  ui::Form& game = openGame();
  // Unlike the Exit button, this sends no score: the window hides and the close is the one message
  // that follows.
  ui::headless::requestClose(game);
  EXPECT_FALSE(game.visible());
  EXPECT_TRUE(gameFormExists(&game)) << "PLUGDESTROY frees the window, not the platform";
  EXPECT_EQ(lib().PLUGPROCESS(kInst), 0);
  EXPECT_EQ(terminal().sentCodes(), Codes{smClose});
  lib().PLUGDESTROY(kInst);
  EXPECT_FALSE(gameFormExists(&game));
}

TEST_F(DealdeskModuleTest, TheTerminalsWindowOwnsTheGameWindow) {
  ui::Form terminalWindow;
  // Set before openGame, because the module asks for the owner while it makes the window. The
  // value is the address of a form in this process.
  terminal().setOwnerWindow(kInst, reinterpret_cast<uintptr_t>(&terminalWindow));
  ui::Form& game = openGame();
  EXPECT_EQ(game.owner(), terminalWindow.handle());
  // Each round needs a window of its own; an init with the old one still there would bind it and
  // keep its owner.
  lib().PLUGDESTROY(kInst);

  terminal().setOwnerWindow(kInst, 0);
  EXPECT_EQ(openGame().owner(), 0u);
  lib().PLUGDESTROY(kInst);

  // A value that names no form of this process is not taken for one.
  int notAForm = 0;
  terminal().setOwnerWindow(kInst, reinterpret_cast<uintptr_t>(&notAForm));
  EXPECT_EQ(openGame().owner(), 0u);
}

// Red text pixels inside a rectangle of the window.
int redPixels(const ui::Form& form, ui::Rect r) {
  int red = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) red += ui::headless::pixel(form, x, y) == gfx::clRed;
  }
  return red;
}

TEST_F(DealdeskModuleTest, TheFinishedLayoutAtKeyPoints) {
  ui::Form& game = openGame();
  ui::headless::advance(0);
  ui::headless::savePng(game, ui::headless::artefactDir() / "dealdesk_opened.png");
  using gfx::rgb;
  const gfx::TColor face = rgb(192, 192, 192), shadow = rgb(128, 128, 128), white = rgb(255, 255, 255);
  struct Spot {
    const char* what;
    int x, y;
    gfx::TColor color;
  };
  // Coordinates are in the client area of 492 by 351, so x = 491 is its last column. The first
  // card starts at (24, 8), which is where the cut corner is read.
  const Spot spots[] = {
      {"band: outer lowered ring, top left", 0, 0, shadow},
      {"band: inner ring, top left", 1, 1, shadow},
      {"band: outer ring, bottom right", 491, 144, white},
      {"band: black between two cards", 200, 60, gfx::clBlack},
      {"band: a card's corner cut against the band", 24, 8, gfx::clBlack},
      {"band: a hidden Hold mark leaves the band black", 56, 124, gfx::clBlack},
      {"window: button face below the band", 4, 200, face},
      {"window: button face beside the pay table", 484, 250, face},
      {"pay table: black ground right of Label1", 160, 220, gfx::clBlack},
      {"credits: the rounded black plate", 209, 172, gfx::clBlack},
  };
  for (const Spot& spot : spots) {
    EXPECT_EQ(ui::headless::pixel(game, spot.x, spot.y), spot.color) << spot.what;
  }
  // The counts are lower bounds that show the text is there, not that each glyph is exact. The
  // zero for the Hold row is exact: no red at all.
  EXPECT_GT(redPixels(game, {213, 160, 297, 179}), 40) << "the credits 200 in red";
  EXPECT_GT(redPixels(game, {24, 216, 146, 232}), 80) << "Royal Flush     2000";
  EXPECT_GT(redPixels(game, {176, 296, 300, 312}), 60) << "Jacks or Better    40";
  EXPECT_GT(redPixels(game, {102, 160, 188, 186}), 40) << "DEAL on the lamp button";
  EXPECT_EQ(redPixels(game, {24, 112, 470, 137}), 0) << "no Hold mark yet";

  // Each table card shows the same back until the deal.
  for (int x : {116, 208, 300, 392}) {
    EXPECT_EQ(ui::headless::pixel(game, x + 35, 56), ui::headless::pixel(game, 24 + 35, 56));
  }
  ui::headless::click(control(game, "DealOrDraw"));
  ui::headless::click(control(game, "CardDeck3"));
  ui::headless::advance(0);
  ui::headless::savePng(game, ui::headless::artefactDir() / "dealdesk_dealt.png");
  // The Hold marks start 8 pixels right of their card: 208 + 8 = 216 for the third and 24 + 8 = 32
  // for the first.
  EXPECT_GT(redPixels(game, {216, 112, 265, 137}), 40) << "Hold3 shown";
  EXPECT_EQ(redPixels(game, {32, 112, 81, 137}), 0) << "Hold1 hidden";
}

}  // namespace
}  // namespace dm
