// The connection logic over the real game window in this program's own copy,
// where the deck can be seeded and the module-wide ExitScore reached: a whole
// game with a paying hand, and callers whose credits outgrew the score field.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/game/connection_state.h"
#include "dealdesk/game/hand_controller.h"
#include "dealdesk/plug/client_module.h"
#include "dealdesk/plug/form1_window.h"
#include "dealdesk/window/form1.h"
#include "platform/res/resources.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"
#include "tests/dealdesk/plug/test_terminal.h"
#include "tests/dealdesk/window/paying_seed.h"

namespace dm {
namespace {

using test::TestTerminal;

constexpr uint32_t kInst = 11;

class Form1ModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::headless::use();
    snd::selectBackend(snd::BackendKind::Recording);
    setCardPictureStore(res::fileResources(DM_DEALDESK_DLL));
  }
  void SetUp() override { TestTerminal::instance().reset(); }
  void TearDown() override {
    ui::headless::onModal({});
    TestTerminal::instance().reset();
  }

  static GameWindowFactory seeded(uint64_t seed) {
    return [seed](uintptr_t owner) { return createForm1Window(owner, fixedSeed(seed)); };
  }
  static ui::Form& game() { return *static_cast<ui::Form*>(TestTerminal::instance().instanceData(kInst)); }
  static ui::Control& control(const char* name) { return *game().findControl(name); }
  static int credits() { return std::stoi(dynamic_cast<ui::Label&>(control("Pot")).caption()); }

  // Clicks Exit and, with the box on the screen, runs `whileOpen`, then OK.
  static void exitWithOk(const std::function<void()>& whileOpen) {
    ui::headless::onModal([&whileOpen, answered = false](ui::Form& box) mutable {
      if (answered) return;
      answered = true;
      whileOpen();
      ui::headless::click(dynamic_cast<ui::MessageBox&>(box).okButton());
    });
    ui::headless::click(control("btnQuit"));
    ui::headless::onModal({});
  }
};

TEST_F(Form1ModuleTest, AGameWithAWinReachesTheHostAsOpenScoreClose) {
  const uint64_t seed = test::seedOfAPayingHand();
  ASSERT_NE(seed, 0u);
  ClientModule module(seeded(seed));
  ASSERT_EQ(module.init(kInst), 1);
  EXPECT_EQ(module.process(kInst), 0);
  TPlugMessage ack = makePlugMessage(smOpenAck);
  EXPECT_EQ(module.command(kInst, ack.data(), ack.length), 1);
  EXPECT_EQ(module.process(kInst), 1);

  ui::headless::click(control("DealOrDraw"));
  EXPECT_EQ(credits(), 190);
  auto& firstCard = control("CardDeck1");
  ui::headless::click(control("DealOrDraw"));
  EXPECT_EQ(credits(), 210) << "the first step of 20 comes at once";

  // The count-up on the virtual clock: 20 more every 200 ms until the end step
  // changes nothing; then the cards flash back and face once a second.
  for (int shownBefore = credits();; shownBefore = credits()) {
    ui::headless::advance(200);
    if (credits() == shownBefore) break;
    EXPECT_EQ(credits(), shownBefore + 20);
  }
  std::set<gfx::TColor> shown;
  for (int i = 0; i < 4; ++i) {
    ui::headless::advance(1000);
    shown.insert(ui::headless::pixel(game(), firstCard.left() + 35, firstCard.top() + 48));
  }
  EXPECT_EQ(shown.size(), 2u) << "back and face by turns";
  const int final = credits();
  EXPECT_GT(final, 210);

  exitWithOk([&] { EXPECT_EQ(module.process(kInst), 0); });
  EXPECT_EQ(module.process(kInst), 0);
  TPlugMessage closeAck = makePlugMessage(smCloseAck);
  EXPECT_EQ(module.command(kInst, closeAck.data(), closeAck.length), 2);
  module.destroy(kInst);

  const auto& sent = TestTerminal::instance().sent();
  ASSERT_EQ(TestTerminal::instance().sentCodes(), (std::vector<uint16_t>{smOpen, smScore, smClose}));
  EXPECT_EQ(sent[1].score(), final);
  EXPECT_EQ(sent[1].bytes.size(), 45u);
  EXPECT_EQ(sent[2].bytes.size(), 3u);
}

TEST_F(Form1ModuleTest, ALeavingScoreAboveTheFieldSaturates) {
  const std::pair<int32_t, uint16_t> cases[] = {{70000, 65535}, {40000, 40000}, {65535, 65535}, {65536, 65535}};
  for (auto [raised, sent] : cases) {
    SCOPED_TRACE(testing::Message() << "credits " << raised);
    TestTerminal::instance().reset();
    ClientModule module(seeded(1));
    module.init(kInst);
    // Exit has just taken the credits shown; no test plays its way past 65535,
    // so the score Exit took is raised to what such a caller would have.
    exitWithOk([&] {
      EXPECT_EQ(ExitScore, 200);
      ExitScore = raised;
      module.process(kInst);
    });
    module.process(kInst);

    const auto& sentMessages = TestTerminal::instance().sent();
    ASSERT_EQ(TestTerminal::instance().sentCodes(), (std::vector<uint16_t>{smScore, smClose}));
    EXPECT_EQ(sentMessages[0].score(), sent);
    EXPECT_EQ(sentMessages[0].bytes.size(), 45u);
    module.destroy(kInst);
  }
}

// A long message leaves while the window says csSending, so that a PLUGPROCESS
// the terminal runs inside the send finds nothing to send again; a short one
// leaves in the state that asked for it.
TEST_F(Form1ModuleTest, LongMessagesLeaveWhileTheWindowSaysSending) {
  ClientModule module(seeded(1));
  ASSERT_EQ(module.init(kInst), 1);
  EXPECT_EQ(module.process(kInst), 0);
  std::vector<std::pair<uint16_t, uint16_t>> atSend;  // code sent, window state then
  TestTerminal::instance().setSendHook([&atSend](uint32_t) {
    const uint16_t code = TestTerminal::instance().sent().back().code().value_or(0);
    atSend.emplace_back(code, dynamic_cast<TForm1&>(game()).ConnectionState);
  });
  TForm1& window = dynamic_cast<TForm1&>(game());
  ui::headless::click(control("ColorButton1"));
  EXPECT_EQ(module.process(kInst), 0);
  EXPECT_EQ(window.ConnectionState, csIdle) << "after the Top Ten request";
  exitWithOk([&] {
    EXPECT_EQ(module.process(kInst), 0);
    EXPECT_EQ(window.ConnectionState, csIdle) << "after the score";
  });
  EXPECT_EQ(module.process(kInst), 0);
  EXPECT_EQ(window.ConnectionState, csIdle) << "after the close";
  TestTerminal::instance().setSendHook({});
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {smTopTen, csSending}, {smScore, csSending}, {smClose, csClosePending}};
  EXPECT_EQ(atSend, expected);
  module.destroy(kInst);
}

}  // namespace
}  // namespace dm
