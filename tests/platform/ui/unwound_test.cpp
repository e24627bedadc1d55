// whenUnwound / destroyWhenUnwound: work that must not run while a handler or a
// modal loop that may use what it destroys is still on the stack.
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace dm::ui::test {
namespace {

class UnwoundTest : public UiTest {};

TEST_F(UnwoundTest, RunsAtOnceWhenNothingIsOnTheStack) {
  int ran = 0;
  app().whenUnwound([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(app().unwound());
}

// Posted work is dispatched like an event: what it defers runs after it has
// returned, before the next posted function.
TEST_F(UnwoundTest, InsideADispatchWaitsUntilThatHandlerHasReturned) {
  std::vector<std::string> log;
  app().post([&] {
    app().whenUnwound([&] { log.push_back("deferred"); });
    log.push_back("handler ends");
  });
  app().post([&] { log.push_back("next"); });
  app().processPending();
  EXPECT_EQ(log, (std::vector<std::string>{"handler ends", "deferred", "next"}));
}

// A box opened by a handler: work handed over while the box is open waits for
// the box to close and then for the handler that opened it to return.
TEST_F(UnwoundTest, WhileABoxIsOpenWaitsForTheBoxAndItsOpenerToReturn) {
  std::vector<std::string> log;
  headless::onModal([&, handed = false](Form& box) mutable {
    if (handed) return;
    handed = true;
    app().whenUnwound([&] { log.push_back("deferred"); });
    log.push_back("box closes");
    headless::click(dynamic_cast<MessageBox&>(box).okButton());
  });
  app().post([&] {
    showMessage("text", MessageKind::Information);
    log.push_back("opener goes on");
    app().pumpFor(10);  // a nested loop inside the opener runs nothing deferred
    log.push_back("opener returns");
  });
  app().processPending();
  EXPECT_EQ(log, (std::vector<std::string>{"box closes", "opener goes on", "opener returns", "deferred"}));
}

TEST_F(UnwoundTest, WorkDeferredByDeferredWorkRunsAfterIt) {
  std::vector<int> order;
  app().post([&] {
    app().whenUnwound([&] {
      app().whenUnwound([&] { order.push_back(3); });
      order.push_back(2);
    });
    order.push_back(1);
  });
  app().processPending();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

struct Counted {
  explicit Counted(int& destroyed) : destroyed_(destroyed) {}
  ~Counted() { ++destroyed_; }
  int& destroyed_;
};

TEST_F(UnwoundTest, DestroyWhenUnwoundDestroysOnceAndOnlyWhenSafe) {
  int destroyed = 0;
  bool aliveInHandler = false;
  app().post([&] {
    destroyWhenUnwound(std::make_unique<Counted>(destroyed));
    aliveInHandler = destroyed == 0;
  });
  app().processPending();
  EXPECT_TRUE(aliveInHandler);
  EXPECT_EQ(destroyed, 1);
  app().processPending();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace dm::ui::test
