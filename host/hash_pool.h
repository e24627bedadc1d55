// A few threads for password hashing, so that a login never stalls the event
// loop, fed from a bounded queue that is shared fairly: the job whose address
// has made the fewest recent attempts runs first, and when the queue is full a
// newcomer with fewer attempts behind it takes the place of the queued job
// with the most (which is turned away, to be tried again later). A flood from
// many addresses thus cannot keep out a caller who tries once. Bounded because
// argon2id takes tens of megabytes per running hash.
#ifndef DM_HOST_HASH_POOL_H
#define DM_HOST_HASH_POOL_H

#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace dm::host {

class HashPool {
 public:
  struct Job {
    int weight = 0;                    // recent attempts of the job's address; fewer runs first
    std::function<void()> run;         // [pool-thread]
    std::function<void()> turnedAway;  // [submitting thread] pushed out of the queue unrun
  };

  HashPool(std::size_t threads, std::size_t maxQueued);
  ~HashPool();

  // Queues `job`; false, and `job` dropped, when the queue is full of jobs with
  // no more weight than it. A job it pushes out hears turnedAway before this returns.
  bool submit(Job job);
  // About how long a job queued now would wait until it has run.
  std::chrono::milliseconds expectedWait();
  std::size_t maxQueued() const { return maxQueued_; }

 private:
  void runBest();

  asio::thread_pool pool_;
  std::size_t threads_;
  std::size_t maxQueued_;
  std::mutex mutex_;
  std::map<std::pair<int, std::uint64_t>, Job> queued_;  // by weight, then arrival
  std::uint64_t sequence_ = 0;
  std::size_t running_ = 0;
  double averageMillis_ = 100;  // of one hash, followed as they run
};

}  // namespace dm::host

#endif
