/*
 * Checks when timers fire by moving the headless clock and comparing the recorded times with an
 * exact list. headless::advance stops at the due times on its way, so a handler sees the moment
 * its tick was due; headless::setNow jumps straight to a time and leaves overdue timers to the
 * next processPending().
 */
#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

class TimerTest : public UiTest {
 protected:
  // Fire times relative to the test's start.
  void record(Timer& t) {
    t.onTimer = [this](Timer&) { fired.push_back(app().now() - start); };
  }
  // Set when the fixture is built, before the test body makes its timers, so recorded times can be
  // compared directly with intervals.
  Millis start = app().now();
  std::vector<Millis> fired;
};

TEST_F(TimerTest, ANewTimerRunsAtOneSecond) {
  Timer t;
  record(t);
  EXPECT_TRUE(t.enabled());
  EXPECT_EQ(t.interval(), 1000);
  headless::advance(3500);
  EXPECT_EQ(fired, (std::vector<Millis>{1000, 2000, 3000}));
}

TEST_F(TimerTest, ChangingTheIntervalOfARunningTimerStartsItsPeriodAnew) {
  Timer t;
  record(t);
  headless::advance(700);
  t.setInterval(200);
  headless::advance(500);
  // The new period counts from the change at 700, giving 900 and 1100; the next tick, at 1300, is
  // past the end at 1200.
  EXPECT_EQ(fired, (std::vector<Millis>{900, 1100}));
}

TEST_F(TimerTest, SettingTheSameIntervalChangesNothing) {
  Timer t;
  record(t);
  headless::advance(700);
  t.setInterval(1000);
  headless::advance(400);
  EXPECT_EQ(fired, (std::vector<Millis>{1000}));
}

TEST_F(TimerTest, AHandlerChangingItsOwnIntervalGetsTheNewPeriodFromThatTick) {
  Timer t;
  t.onTimer = [&](Timer& self) {
    fired.push_back(app().now() - start);
    // The current tick is already in the list, so the sizes 1 and 2 choose 200 and size 3 chooses
    // 1000: after 1400 the next tick is at 2400.
    self.setInterval(fired.size() < 3 ? 200 : 1000);
  };
  headless::advance(2500);
  EXPECT_EQ(fired, (std::vector<Millis>{1000, 1200, 1400, 2400}));
}

TEST_F(TimerTest, AnIntervalOfZeroStopsTheTimerWhileItStaysEnabled) {
  Timer t;
  record(t);
  t.setInterval(0);
  headless::advance(5000);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(t.enabled());
  t.setInterval(300);
  headless::advance(300);
  EXPECT_EQ(fired, (std::vector<Millis>{5300}));
}

TEST_F(TimerTest, DisabledTimersDoNotFireAndReenablingStartsAFullPeriod) {
  Timer t;
  record(t);
  headless::advance(900);
  t.setEnabled(false);
  headless::advance(2000);
  t.setEnabled(true);
  headless::advance(1500);
  // Enabled again at 2900, the timer waits a full 1000; the 900 that had passed before it was
  // disabled do not count.
  EXPECT_EQ(fired, (std::vector<Millis>{3900}));
}

TEST_F(TimerTest, TimersDueAtTheSameTimeFireInCreationOrderAndEarlierOnesFirst) {
  std::vector<std::string> order;
  Timer slow;
  Timer fast;
  Timer twin;
  fast.setInterval(300);
  slow.setInterval(600);
  twin.setInterval(600);
  slow.onTimer = [&](Timer&) { order.push_back("slow"); };
  fast.onTimer = [&](Timer&) { order.push_back("fast"); };
  twin.onTimer = [&](Timer&) { order.push_back("twin"); };
  headless::advance(600);
  // At 600 three timers are due together, and the order in which they were declared decides, not
  // the order in which their intervals were set.
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow", "fast", "twin"}));
}

TEST_F(TimerTest, AHandlerThatBlocksDelaysTheNextTickNotSkipsIt) {
  Timer t;
  t.setInterval(200);
  t.onTimer = [&](Timer&) {
    fired.push_back(app().now() - start);
    // The first tick holds the clock from 200 to 700. The tick due at 400 comes late, at 700, and
    // the one after it 200 later; the one for 600 is not made up.
    if (fired.size() == 1) app().clock().block(500);  // as a waited sound does
  };
  headless::advance(1000);
  EXPECT_EQ(fired, (std::vector<Millis>{200, 700, 900}));
}

TEST_F(TimerTest, ATimerDestroyedByAnotherTimersHandlerDoesNotFire) {
  auto victim = std::make_unique<Timer>();
  bool victimFired = false;
  victim->onTimer = [&](Timer&) { victimFired = true; };
  Timer killer;
  killer.onTimer = [&](Timer&) { victim.reset(); };
  // Due at the same moment as the victim but made later: it fires second, so make
  // it due a moment earlier to kill the victim first within one dispatch round.
  killer.setInterval(999);
  // One jump past 999 and 1000 makes both timers overdue before either is dispatched.
  headless::setNow(app().now() + 1500);
  app().processPending();
  EXPECT_FALSE(victimFired);
}

TEST_F(TimerTest, TheAfterEventHookRunsAfterEveryTick) {
  int hooks = 0;
  app().setAfterEventHook([&] { ++hooks; });
  Timer t;
  t.setInterval(100);
  headless::advance(450);
  app().setAfterEventHook({});
  EXPECT_EQ(hooks, 4);
}

}  // namespace
}  // namespace dm::ui::test
