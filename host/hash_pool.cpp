/*
 * Runs password hashes on a thread pool, choosing the job when a thread becomes free rather than
 * when it is posted. submit and runBest share the ordered queue under mutex_, while callbacks and
 * hashes run outside it.
 */
#include "host/hash_pool.h"

#include <asio/post.hpp>

namespace dm::host {

HashPool::HashPool(std::size_t threads, std::size_t maxQueued)
    : pool_(threads), threads_(threads), maxQueued_(maxQueued) {}

// Waits until the posted runs are done, so jobs still queued are run first.
HashPool::~HashPool() { pool_.join(); }

bool HashPool::submit(Job job) {
  std::function<void()> pushedOut;
  {
    std::lock_guard lock(mutex_);
    if (queued_.size() >= maxQueued_) {
      auto worst = std::prev(queued_.end());
      // A tie favours the queued job: a newcomer of weight 3 cannot displace a worst job of weight
      // 3, but does displace one of weight 4.
      if (worst->first.first <= job.weight) return false;
      pushedOut = std::move(worst->second.turnedAway);
      queued_.erase(worst);
    }
    queued_.emplace(std::make_pair(job.weight, sequence_++), std::move(job));
  }
  // One run per queued job; a run that finds its job pushed out runs the next best.
  asio::post(pool_, [this] { runBest(); });
  if (pushedOut) pushedOut();
  return true;
}

void HashPool::runBest() {
  Job job;
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return;
    job = std::move(queued_.begin()->second);
    queued_.erase(queued_.begin());
    ++running_;
  }
  auto begin = std::chrono::steady_clock::now();
  job.run();
  double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  std::lock_guard lock(mutex_);
  --running_;
  // A moving average: from 100 ms, a hash of 200 ms gives 120.
  averageMillis_ = 0.8 * averageMillis_ + 0.2 * took;
}

std::chrono::milliseconds HashPool::expectedWait() {
  std::lock_guard lock(mutex_);
  // With 3 queued, 1 running and 2 threads this is 3 rounds, so at 100 ms each the answer is 301
  // ms.
  double rounds = static_cast<double>(queued_.size() + running_) / static_cast<double>(threads_) + 1;
  return std::chrono::milliseconds(static_cast<long long>(rounds * averageMillis_) + 1);
}

}  // namespace dm::host
