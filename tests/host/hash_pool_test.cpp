/*
 * Tests the order in which HashPool runs waiting jobs, which job gives way when the queue is full,
 * and its wait estimate. The fixture keeps the pool's only thread busy on a gate, so submitted
 * jobs pile up in a known state. A test sets expected_ to the number of jobs that will run or be
 * turned away, submits them, and calls ranOnceDone() to open the gate and collect the order.
 */
#include "host/hash_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace dm::host {
namespace {

// One thread held on a gate while jobs queue up behind it.
class HeldPool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::promise<void> started;
    ASSERT_TRUE(pool_.submit({0,
                              [this, &started] {
                                started.set_value();
                                gate_.wait();
                              },
                              nullptr}));
    // Until the gate job has started it may still sit in the queue, taking one of the three places
    // the tests count on.
    started.get_future().wait();
  }
  void TearDown() override { release(); }
  void release() {
    // A promise can be set only once and throws the second time, so the flag lets TearDown release
    // again after ranOnceDone().
    if (!released_) release_.set_value();
    released_ = true;
  }

  HashPool::Job job(int weight, int name) {
    return {weight,
            [this, name] {
              std::lock_guard lock(mutex_);
              ran_.push_back(name);
            },
            [this, name] { turnedAway_.push_back(name); }};
  }
  std::vector<int> ranOnceDone() {
    release();
    // Waits for about five seconds at least, then returns what has run, so a lost job fails the
    // comparison instead of hanging the test.
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (ran_.size() + turnedAway_.size() >= expected_) return ran_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(mutex_);
    return ran_;
  }

  HashPool pool_{1, 3};
  std::promise<void> release_;
  std::shared_future<void> gate_ = release_.get_future().share();
  bool released_ = false;
  std::mutex mutex_;
  std::vector<int> ran_;
  std::vector<int> turnedAway_;
  std::size_t expected_ = 0;
};

// Job 2 has weight 1 and goes first; jobs 1 and 3 share weight 5 and keep their order of arrival.
TEST_F(HeldPool, FewestAttemptsRunFirstThenInArrivalOrder) {
  expected_ = 3;
  ASSERT_TRUE(pool_.submit(job(5, 1)));
  ASSERT_TRUE(pool_.submit(job(1, 2)));
  ASSERT_TRUE(pool_.submit(job(5, 3)));
  EXPECT_EQ(ranOnceDone(), (std::vector<int>{2, 1, 3}));
}

// A full queue takes a newcomer only in place of a job with more attempts
// behind it, which is turned away at once.
TEST_F(HeldPool, FullQueueTradesTheHeaviestJobForALighterNewcomer) {
  // Three jobs run and one is turned away. Job 4 is refused by submit itself and lands in neither
  // list.
  expected_ = 4;
  ASSERT_TRUE(pool_.submit(job(2, 1)));
  ASSERT_TRUE(pool_.submit(job(9, 2)));
  ASSERT_TRUE(pool_.submit(job(3, 3)));
  EXPECT_FALSE(pool_.submit(job(9, 4))) << "no lighter than the heaviest";
  EXPECT_TRUE(turnedAway_.empty());
  // Weight 1 displaces job 2 with its 9, leaving weights 1, 2 and 3, hence the order 5, 1, 3.
  EXPECT_TRUE(pool_.submit(job(1, 5)));
  EXPECT_EQ(turnedAway_, std::vector<int>{2});
  EXPECT_EQ(ranOnceDone(), (std::vector<int>{5, 1, 3}));
}

TEST_F(HeldPool, ExpectedWaitGrowsWithTheQueue) {
  auto idle = pool_.expectedWait();
  ASSERT_TRUE(pool_.submit(job(1, 1)));
  ASSERT_TRUE(pool_.submit(job(1, 2)));
  EXPECT_GT(pool_.expectedWait(), idle);
  expected_ = 2;
  // Both jobs write to the fixture's members, so they are let through before the test ends.
  ranOnceDone();
}

}  // namespace
}  // namespace dm::host
