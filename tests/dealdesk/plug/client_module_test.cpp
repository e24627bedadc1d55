// The connection state machine over a stand-in window, so that every row of the
// state table can be reached, including states no window handler writes.
#include "dealdesk/plug/client_module.h"

#include <gtest/gtest.h>

#include "dealdesk/game/connection_state.h"
#include "dealdesk/game/hand_controller.h"
#include "tests/dealdesk/plug/test_terminal.h"

namespace dm {
namespace {

using test::TestTerminal;

// Closing only counts the request and marks it pending, which lets a test tell a requested close
// from the freeing of the window.
struct FakeWindow : GameWindowPort {
  uint16_t state = 0;
  TPlugMessage out;
  int closes = 0;
  uintptr_t owner = 0;

  uint16_t connectionState() const override { return state; }
  void setConnectionState(uint16_t value) override { state = value; }
  TPlugMessage& outMessage() override { return out; }
  void close() override {
    ++closes;
    state = csClosePending;
  }
  void* address() override { return this; }
};

// A borrowed pointer to the newest window. It dangles once that window is freed, so tests that
// destroy a window look at the counters instead.
FakeWindow* lastWindow = nullptr;
int windowsMade = 0;
int windowsAlive = 0;
int closesSeenAtFree = -1;

// Counts live windows through construction and destruction, and copies the close count out at the
// last moment it can be read.
struct CountedWindow : FakeWindow {
  CountedWindow() { ++windowsAlive; }
  ~CountedWindow() override {
    --windowsAlive;
    closesSeenAtFree = closes;
  }
};

std::unique_ptr<GameWindowPort> makeFake(uintptr_t owner) {
  auto window = std::make_unique<CountedWindow>();
  window->owner = owner;
  lastWindow = window.get();
  ++windowsMade;
  return window;
}

constexpr uint32_t kInst = 41;

class ClientModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestTerminal::instance().reset();
    lastWindow = nullptr;
    windowsMade = 0;
    // ExitScore outlives a single test and several tests write it, so a leftover score would
    // change what the next one sends.
    ExitScore = 0;
  }
  // The terminal is one shared instance, so it is reset after the test as well as before it. The
  // fixture's module is still alive at this point, as members are destroyed after TearDown.
  void TearDown() override { TestTerminal::instance().reset(); }

  // A bound window whose announcement has gone out.
  FakeWindow& openWindow() {
    // init leaves the window in csOpenPending, and process then sends smOpen and moves it to
    // csIdle. Clearing the sent list lets a test count only its own messages.
    module.init(kInst);
    module.process(kInst);
    terminal().clearSent();
    return *lastWindow;
  }

  static TestTerminal& terminal() { return TestTerminal::instance(); }

  ClientModule module{&makeFake};
};

// lengthSent is compared only when codes is not empty, so the 0 in the silent rows is a filler.
struct StateRow {
  uint16_t state;
  uint16_t result;
  std::vector<uint16_t> codes;  // sent, in order
  uint16_t lengthSent;          // of the one message, when one is sent
  uint16_t after;
};

// A state that sends a message returns 0 and falls back to csIdle. Among the silent states,
// csOpenAcked also becomes csIdle but returns 1, csIdle returns 0, and csSending and unknown
// values stay as they are and return 1.
TEST_F(ClientModuleTest, EveryStateOfTheTable) {
  const StateRow rows[] = {
      {csOpenAcked, 1, {}, 0, csIdle},
      {csOpenPending, 0, {smOpen}, 3, csIdle},
      {csIdle, 0, {}, 0, csIdle},
      {csClosePending, 0, {smClose}, 3, csIdle},
      {csSending, 1, {}, 0, csSending},
      {csScorePending, 0, {smScore}, 45, csIdle},
      {csTopTenPending, 0, {smTopTen}, 45, csIdle},
      {0, 1, {}, 0, 0},
      {5101, 1, {}, 0, 5101},
      {65535, 1, {}, 0, 65535},
  };
  for (const StateRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "state " << row.state);
    FakeWindow& window = openWindow();
    // Written directly, past the module, which is how unknown values such as 5101 get tested.
    window.state = row.state;
    EXPECT_EQ(module.process(kInst), row.result);
    EXPECT_EQ(terminal().sentCodes(), row.codes);
    if (!row.codes.empty()) {
      EXPECT_EQ(terminal().sent()[0].bytes.size(), row.lengthSent);
      EXPECT_EQ(terminal().sent()[0].bytes[0], 1);
      EXPECT_EQ(terminal().sent()[0].inst, kInst);
    }
    EXPECT_EQ(window.state, row.after);
  }
}

TEST_F(ClientModuleTest, ScoreSaturatesAtTheFieldsLimit) {
  // The score field has 16 bits. Plain narrowing would turn 70000 into 4464 and -10 into 65526,
  // where the table expects 65535 and 0.
  const std::pair<int32_t, uint16_t> cases[] = {
      {0, 0}, {200, 200}, {40000, 40000}, {65535, 65535}, {65536, 65535}, {70000, 65535}, {INT32_MAX, 65535}, {-10, 0},
  };
  for (auto [credits, sent] : cases) {
    SCOPED_TRACE(testing::Message() << "credits " << credits);
    FakeWindow& window = openWindow();
    ExitScore = credits;
    window.state = csScorePending;
    module.process(kInst);
    // This has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(terminal().sent().size(), 1u);
    EXPECT_EQ(terminal().sent()[0].score(), sent);
  }
}

// Top Ten repeats the score of the last score message, not the current ExitScore. Before any score
// has gone out it carries 0.
TEST_F(ClientModuleTest, TopTenCarriesTheLastScoreSentAndZerosBeyondIt) {
  FakeWindow& window = openWindow();
  window.out.bytes[6] = 0x55;  // whatever the buffer held, the flag goes out as 0
  window.state = csTopTenPending;
  module.process(kInst);
  ExitScore = 40000;
  window.state = csScorePending;
  module.process(kInst);
  ExitScore = 12;  // taken but not yet sent: the next Top Ten keeps 40000
  window.state = csTopTenPending;
  module.process(kInst);

  ASSERT_EQ(terminal().sentCodes(), (std::vector<uint16_t>{smTopTen, smScore, smTopTen}));
  EXPECT_EQ(terminal().sent()[0].score(), 0);
  EXPECT_EQ(terminal().sent()[2].score(), 40000);
  for (const auto& message : terminal().sent()) {
    // Byte 0 is the marker, bytes 1 and 2 the code, and bytes 3 and 4 the score, so everything
    // from byte 5 on must be zero.
    for (size_t i = 5; i < message.bytes.size(); ++i) {
      ASSERT_EQ(message.bytes[i], 0) << "byte " << i;
    }
  }
}

// A close message sends only the 3 header bytes but shares the window's buffer, so the earlier
// score must survive in it. 300 is stored low byte first, as 44 and then 1.
TEST_F(ClientModuleTest, ShortMessagesKeepTheScoreBytesOfTheBuffer) {
  FakeWindow& window = openWindow();
  ExitScore = 300;
  window.state = csScorePending;
  module.process(kInst);
  window.state = csClosePending;
  module.process(kInst);
  EXPECT_EQ(terminal().sent()[1].bytes.size(), 3u);
  EXPECT_EQ(window.out.bytes[3], 300 & 0xFF);
  EXPECT_EQ(window.out.bytes[4], 300 >> 8);
}

struct CommandRow {
  uint16_t code;
  uint16_t result;
  std::vector<uint16_t> codes;
  uint16_t after;  // from csScorePending
};

TEST_F(ClientModuleTest, EveryCodeArrivingAtTheClient) {
  // Only two codes change the state. smReannounce sends smOpen within the command itself and ends
  // in csIdle, replacing the pending score state. smCloseAck is told apart by its result of 2
  // alone, with the window left untouched.
  const CommandRow rows[] = {
      {smOpenAck, 1, {}, csOpenAcked},     {smCloseAck, 2, {}, csScorePending},  {smReannounce, 0, {smOpen}, csIdle},
      {smScoreAck, 1, {}, csScorePending}, {smTopTenAck, 1, {}, csScorePending}, {smOpen, 1, {}, csScorePending},
      {smScore, 1, {}, csScorePending},    {smResync, 1, {}, csScorePending},    {7, 1, {}, csScorePending},
  };
  for (const CommandRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "code " << row.code);
    FakeWindow& window = openWindow();
    window.state = csScorePending;
    TPlugMessage message = makePlugMessage(row.code);
    EXPECT_EQ(module.command(kInst, message.data(), message.length), row.result);
    EXPECT_EQ(terminal().sentCodes(), row.codes);
    if (!row.codes.empty()) {
      EXPECT_EQ(terminal().sent()[0].bytes.size(), 3u);
    }
    EXPECT_EQ(window.state, row.after);
  }
}

TEST_F(ClientModuleTest, TheCodeAloneDecides) {
  FakeWindow& window = openWindow();
  // The code travels low byte first, so the 0 is its high byte.
  const uint8_t ack[] = {9, smOpenAck, 0};  // wrong marker, 3 bytes of a 250-byte form
  EXPECT_EQ(module.command(kInst, ack, sizeof ack), 1);
  EXPECT_EQ(window.state, csOpenAcked);
}

TEST_F(ClientModuleTest, MessagesShorterThanTheHeaderAreIgnored) {
  FakeWindow& window = openWindow();
  window.state = csTopTenPending;
  // All three bytes are present and form 0x1775, low byte first. Only the length passed in is too
  // short, so the length alone must cause the refusal.
  const uint8_t reannounce[] = {1, 0x75, 0x17};  // 6005
  for (uint16_t length : {0, 1, 2}) {
    EXPECT_EQ(module.command(kInst, reannounce, length), 1) << "length " << length;
  }
  // A null pointer is refused in the same way, even with a length that would cover the header.
  EXPECT_EQ(module.command(kInst, nullptr, 3), 1);
  EXPECT_TRUE(terminal().sent().empty());
  EXPECT_EQ(window.state, csTopTenPending);
}

TEST_F(ClientModuleTest, AnUnboundInstanceTouchesNoWindow) {
  FakeWindow& window = openWindow();
  window.state = csClosePending;
  const uint32_t stranger = 99;
  TPlugMessage ack = makePlugMessage(smOpenAck);
  EXPECT_EQ(module.process(stranger), 1);
  EXPECT_EQ(module.command(stranger, ack.data(), ack.length), 1);
  module.destroy(stranger);

  // A terminal that hands back a foreign address for a bound instance.
  int foreign = 0;
  // The module still owns its window, but the terminal's pointer no longer matches it. Using that
  // pointer as a window would treat a plain int as one.
  terminal().setInstanceData(kInst, &foreign);
  EXPECT_EQ(module.process(kInst), 1);
  EXPECT_EQ(module.command(kInst, ack.data(), ack.length), 1);

  EXPECT_TRUE(terminal().sent().empty());
  EXPECT_EQ(window.state, csClosePending);
  EXPECT_EQ(window.closes, 0);
  EXPECT_TRUE(module.hasWindow());
}

TEST_F(ClientModuleTest, WithoutAnyWindowNothingHappens) {
  TPlugMessage ack = makePlugMessage(smOpenAck);
  EXPECT_EQ(module.process(kInst), 1);
  EXPECT_EQ(module.command(kInst, ack.data(), ack.length), 1);
  module.destroy(kInst);
  EXPECT_EQ(windowsMade, 0);
  EXPECT_TRUE(terminal().sent().empty());
}

TEST_F(ClientModuleTest, InitHandsTheTerminalsWindowToTheNewWindow) {
  terminal().setOwnerWindow(kInst, 0x1234);
  EXPECT_EQ(module.init(kInst), 1);
  ASSERT_NE(lastWindow, nullptr);
  EXPECT_EQ(lastWindow->owner, 0x1234u);
  // The instance data must be the same address that the window reports through address(), since
  // the fake returns its own this pointer.
  EXPECT_EQ(terminal().instanceData(kInst), lastWindow);
  EXPECT_EQ(lastWindow->state, csOpenPending);
}

TEST_F(ClientModuleTest, DestroyClosesThenFreesAndInitMakesANewWindow) {
  openWindow();
  module.destroy(kInst);
  EXPECT_FALSE(module.hasWindow());
  EXPECT_EQ(windowsAlive, 0);
  // The window is gone by now, so the count saved by its destructor is read. The value 1 shows
  // that close ran once, before the freeing.
  EXPECT_EQ(closesSeenAtFree, 1);
  EXPECT_TRUE(terminal().sent().empty()) << "the close request ends with the window";
  EXPECT_EQ(module.process(kInst), 1);

  module.init(kInst);
  EXPECT_EQ(windowsMade, 2);
  EXPECT_EQ(module.process(kInst), 0);
  EXPECT_EQ(terminal().sentCodes(), std::vector<uint16_t>{smOpen});
  module.destroy(kInst);
}

// A terminal that delivers at once may see smCloseAck come back inside the send
// of smClose and end the game there: the module must not write to the window it
// has just freed, nor take the new window of a PLUGINIT that followed for it.
TEST_F(ClientModuleTest, AGameEndedInsideItsOwnSendIsLeftAlone) {
  enum class Then { destroy, destroyAndInit };
  for (Then then : {Then::destroy, Then::destroyAndInit}) {
    SCOPED_TRACE(then == Then::destroy ? "destroy" : "destroy and init");
    FakeWindow& window = openWindow();
    // The hook runs inside the send, while process is still on the stack. After process returns,
    // the window reference must not be used, because the hook has freed that window.
    terminal().setSendHook([&, then](uint32_t inst) {
      module.destroy(inst);
      if (then == Then::destroyAndInit) module.init(inst);
    });
    window.state = csClosePending;
    EXPECT_EQ(module.process(kInst), 0);
    // The hook must be removed before the next process call, or sending smOpen would destroy the
    // new window too.
    terminal().setSendHook(nullptr);
    EXPECT_EQ(terminal().sentCodes(), std::vector<uint16_t>{smClose});
    if (then == Then::destroy) {
      EXPECT_FALSE(module.hasWindow());
      EXPECT_EQ(windowsAlive, 0);
      continue;
    }
    ASSERT_TRUE(module.hasWindow());
    // If process set the state to csIdle after its send without noticing the swap, the new window
    // would lose its pending smOpen.
    EXPECT_EQ(lastWindow->state, csOpenPending) << "the new window's announcement stands";
    EXPECT_EQ(module.process(kInst), 0);
    EXPECT_EQ(terminal().sentCodes(), (std::vector<uint16_t>{smClose, smOpen}));
    module.destroy(kInst);
  }
}

}  // namespace
}  // namespace dm
