// A few threads for password hashing, so that a login never stalls the event
// loop. The queue is bounded: when it is full a job is refused at once and the
// caller is told to try again, instead of the host piling up work (argon2id
// takes tens of megabytes per running hash).
#ifndef DM_HOST_HASH_POOL_H
#define DM_HOST_HASH_POOL_H

#include <asio/thread_pool.hpp>
#include <atomic>
#include <cstddef>
#include <functional>

namespace dm::host {

class HashPool {
 public:
  HashPool(std::size_t threads, std::size_t maxPending);
  ~HashPool();

  // [any-thread] Runs `job` on a pool thread; false, and `job` dropped, when
  // `maxPending` jobs are already queued or running.
  bool submit(std::function<void()> job);

 private:
  asio::thread_pool pool_;
  std::size_t maxPending_;
  std::atomic<std::size_t> pending_{0};
};

}  // namespace dm::host

#endif
