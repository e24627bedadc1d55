/*
 * Checks what the application's loop runs, and when, by pumping it with pumpUntil, pumpFor or
 * processPending: closures posted from another thread, timers, input events and the after-event
 * hook. Time is read from app().now(), so the tests expect exact durations instead of allowing a
 * tolerance.
 */
#include <atomic>
#include <thread>

#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

class LoopTest : public UiTest {};

TEST_F(LoopTest, WorkPostedFromAnotherThreadRunsOnTheUiThreadAndWakesTheLoop) {
  const auto uiThread = std::this_thread::get_id();
  std::atomic<int> ran{0};
  // A plain bool is enough here: each closure writes it before the atomic increment, and the wait
  // ends on the third increment.
  bool onUiThread = false;
  std::thread network([&] {
    for (int i = 0; i < 3; ++i)
      app().post([&] {
        onUiThread = std::this_thread::get_id() == uiThread;
        ++ran;
      });
  });
  app().pumpUntil([&] { return ran.load() == 3; });
  network.join();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_TRUE(onUiThread);
}

TEST_F(LoopTest, PumpUntilReturnsAtOnceWhenTheConditionHolds) {
  int checks = 0;
  app().pumpUntil([&] { return ++checks > 0; });
  EXPECT_EQ(checks, 1);
}

TEST_F(LoopTest, PumpForOnTheVirtualClockMovesTimeAndFiresTimersOnTheWay) {
  Timer t;
  t.setInterval(300);
  int ticks = 0;
  t.onTimer = [&](Timer&) { ++ticks; };
  const Millis start = app().now();
  app().pumpFor(1000);
  EXPECT_EQ(app().now() - start, 1000);
  // At an interval of 300, ticks fall at 300, 600 and 900; the next would be at 1200, past the
  // 1000 pumped.
  EXPECT_EQ(ticks, 3);
  t.setEnabled(false);
  app().pumpFor(500);
  EXPECT_EQ(app().now() - start, 1500) << "no timer needed to get there";
}

TEST_F(LoopTest, AnInputEventForAFormThatIsGoneIsDropped) {
  WindowHandle gone;
  {
    TestForm f(10, 10);
    gone = f.handle();
  }
  EXPECT_EQ(app().formFromHandle(gone), nullptr);
  TestForm alive(10, 10);
  EXPECT_EQ(app().formFromHandle(alive.handle()), &alive);
}

TEST_F(LoopTest, TheAfterEventHookRunsAfterInputAndPostedWork) {
  TestForm form(50, 50);
  int hooks = 0;
  app().setAfterEventHook([&] { ++hooks; });
  headless::click(form, {5, 5});
  app().post([] {});
  app().processPending();
  // The hook holds a reference to a local, so it is removed before the test returns.
  app().setAfterEventHook({});
  EXPECT_EQ(hooks, 3) << "press, release, posted closure";
}

}  // namespace
}  // namespace dm::ui::test
