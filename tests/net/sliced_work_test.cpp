/*
 * Checks that queued jobs run in push order, whether the event loop takes them in slices or
 * drainNow() runs them at once. Each test gets its queue from its own io_context through of(), so
 * the tests share no jobs.
 */
#include "net/sliced_work.h"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <memory>
#include <string>
#include <vector>

namespace dm::net {
namespace {

using namespace std::chrono_literals;

TEST(SlicedWork, WhatTheLoopHasWaitingRunsBetweenSlices) {
  asio::io_context io;
  SlicedWork& work = SlicedWork::of(io);
  work.setSliceBudget(0us);  // one job a slice
  std::vector<std::string> order;
  for (const char* name : {"a", "b", "c"}) work.push([&order, name] { order.push_back(name); });
  asio::post(io, [&] { order.push_back("waiting"); });
  io.run();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "waiting", "b", "c"}));
  EXPECT_EQ(work.queued(), 0u);
}

TEST(SlicedWork, DrainNowRunsEveryJobAndTheJobsTheyQueue) {
  asio::io_context io;
  SlicedWork& work = SlicedWork::of(io);
  std::vector<int> ran;
  work.push([&] {
    ran.push_back(1);
    // Pushed while the first job runs, so it lands behind the job that records 2.
    work.push([&] { ran.push_back(3); });
  });
  work.push([&] { ran.push_back(2); });
  work.drainNow();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  io.run();
  EXPECT_EQ(ran.size(), 3u) << "a drained job ran again";
}

TEST(SlicedWork, JobsLeftWhenTheLoopGoesAwayAreDroppedUnrun) {
  auto held = std::make_shared<int>(0);
  {
    asio::io_context io;
    SlicedWork::of(io).push([held] { ++*held; });
  }
  EXPECT_EQ(*held, 0);
  // A count of one means the copy captured by the job was destroyed along with the loop.
  EXPECT_EQ(held.use_count(), 1) << "the io_context kept the job";
}

}  // namespace
}  // namespace dm::net
