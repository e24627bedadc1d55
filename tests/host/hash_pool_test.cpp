#include "host/hash_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace dm::host {
namespace {

// Jobs beyond the bound are refused at once rather than queued; a finished
// job frees its place.
TEST(HashPool, RefusesBeyondItsBoundAndTakesWorkAgainOnceFree) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> firstStarted;
  HashPool pool(1, 2);
  EXPECT_TRUE(pool.submit([&] {
    firstStarted.set_value();
    gate.wait();
  }));
  std::promise<void> secondDone;
  EXPECT_TRUE(pool.submit([&] {
    gate.wait();
    secondDone.set_value();
  }));
  firstStarted.get_future().wait();
  EXPECT_FALSE(pool.submit([] {})) << "two jobs are pending already";
  release.set_value();
  secondDone.get_future().wait();
  std::promise<void> later;
  bool accepted = false;
  // The second job's place is given back just after it signalled; try until it is.
  for (int i = 0; i < 5000 && !accepted; ++i) {
    accepted = pool.submit([&] { later.set_value(); });
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(accepted);
  later.get_future().wait();
}

}  // namespace
}  // namespace dm::host
