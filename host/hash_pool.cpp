#include "host/hash_pool.h"

#include <asio/post.hpp>

namespace dm::host {

HashPool::HashPool(std::size_t threads, std::size_t maxPending)
    : pool_(threads), maxPending_(maxPending) {}

HashPool::~HashPool() { pool_.join(); }

bool HashPool::submit(std::function<void()> job) {
  std::size_t now = pending_.load();
  do {
    if (now >= maxPending_) return false;
  } while (!pending_.compare_exchange_weak(now, now + 1));
  asio::post(pool_, [this, job = std::move(job)] {
    job();
    --pending_;
  });
  return true;
}

}  // namespace dm::host
