// Work an io_context does a slice at a time: jobs run in the order they came,
// for about a millisecond per turn, and each next slice is posted behind
// whatever else the loop has waiting. A burst of jobs (thousands of links
// ending at once) so never holds the loop's other callers up for long, and
// the handler that queues a job stays cheap.
//
// [io-thread] One per io_context (SlicedWork::of); every member is called on
// the thread that runs it, and every job runs there.
#ifndef DM_NET_SLICED_WORK_H
#define DM_NET_SLICED_WORK_H

#include <asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

namespace dm::net {

class SlicedWork : public asio::io_context::service {
 public:
  static inline asio::io_context::id id;

  explicit SlicedWork(asio::io_context& io);
  static SlicedWork& of(asio::io_context& io);

  void push(std::function<void()> job);
  // Runs every queued job now, and the jobs those queue; for a host that stops.
  void drainNow();
  std::size_t queued() const { return jobs_.size(); }
  // How long one slice may run; it always runs one job at least.
  void setSliceBudget(std::chrono::microseconds budget) { budget_ = budget; }

 private:
  void shutdown() override;
  void runSlice();

  asio::io_context& io_;
  std::deque<std::function<void()>> jobs_;
  std::chrono::microseconds budget_{1000};
  bool posted_ = false;
};

}  // namespace dm::net

#endif
