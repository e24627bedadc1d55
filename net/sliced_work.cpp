/*
 * Queues jobs on an io_context and runs them in posted slices bounded by a time budget. push()
 * posts a slice only when none is pending, and runSlice() posts its successor while jobs remain,
 * so posted_ keeps at most one outstanding.
 */
#include "net/sliced_work.h"

#include <asio/post.hpp>

namespace dm::net {

SlicedWork::SlicedWork(asio::io_context& io) : asio::io_context::service(io), io_(io) {}

SlicedWork& SlicedWork::of(asio::io_context& io) { return asio::use_service<SlicedWork>(io); }

void SlicedWork::push(std::function<void()> job) {
  jobs_.push_back(std::move(job));
  if (posted_) return;
  posted_ = true;
  asio::post(io_, [this] { runSlice(); });
}

void SlicedWork::runSlice() {
  const auto until = std::chrono::steady_clock::now() + budget_;
  do {
    // drainNow() may have emptied the queue since this slice was posted.
    if (jobs_.empty()) break;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
  } while (std::chrono::steady_clock::now() < until);
  if (jobs_.empty()) {
    posted_ = false;
    return;
  }
  asio::post(io_, [this] { runSlice(); });
}

void SlicedWork::drainNow() {
  while (!jobs_.empty()) {
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
  }
}

// The jobs hold what they work on (sessions, callers): an io_context that goes
// away drops them unrun.
void SlicedWork::shutdown() { std::deque<std::function<void()>>().swap(jobs_); }

}  // namespace dm::net
