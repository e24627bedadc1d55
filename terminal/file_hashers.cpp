#include "terminal/file_hashers.h"

#include <algorithm>
#include <utility>

namespace dm::term {

void RunningHash::add(net::ByteView piece) {
  {
    std::lock_guard lock(worker_.mutex);
    worker_.jobs.push_back({this, piece});
    worker_.queuedBytes += piece.size();
    ++queued_;
  }
  worker_.changed.notify_all();
}

bool RunningHash::ready() {
  std::lock_guard lock(worker_.mutex);
  return queued_ == 0;
}

void RunningHash::whenReady(std::function<void()> done) {
  {
    std::lock_guard lock(worker_.mutex);
    if (queued_ > 0) {
      whenReady_ = std::move(done);
      return;
    }
  }
  done();
}

RunningHash::~RunningHash() { waitForQueue(); }

void RunningHash::waitForQueue() {
  std::unique_lock lock(worker_.mutex);
  worker_.changed.wait(lock, [this] { return queued_ == 0; });
}

net::Sha256 RunningHash::digest() {
  if (finished_) return digest_;
  waitForQueue();
  digest_ = hasher_.finish();
  finished_ = true;
  return digest_;
}

FileHashers::FileHashers(std::size_t threads) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) {
    auto worker = std::make_unique<RunningHash::Worker>();
    worker->thread = std::jthread([this, w = worker.get()](std::stop_token stop) { run(*w, stop); });
    workers_.push_back(std::move(worker));
  }
}

FileHashers::~FileHashers() {
  for (auto& worker : workers_) {
    worker->thread.request_stop();
    worker->thread.join();
  }
}

std::unique_ptr<RunningHash> FileHashers::start() {
  RunningHash::Worker* least = nullptr;
  std::size_t leastBytes = 0;
  for (auto& worker : workers_) {
    std::lock_guard lock(worker->mutex);
    if (!least || worker->queuedBytes < leastBytes) least = worker.get(), leastBytes = worker->queuedBytes;
  }
  return std::unique_ptr<RunningHash>(new RunningHash(*least));
}

void FileHashers::run(RunningHash::Worker& worker, std::stop_token stop) {
  std::unique_lock lock(worker.mutex);
  for (;;) {
    // Stopping still hashes what is queued: a file waits for its digest.
    worker.changed.wait(lock, stop, [&] { return !worker.jobs.empty(); });
    if (worker.jobs.empty()) return;
    Job job = worker.jobs.front();
    worker.jobs.pop_front();
    lock.unlock();
    job.hash->hasher_.update(job.piece);
    lock.lock();
    worker.queuedBytes -= job.piece.size();
    if (--job.hash->queued_ > 0) continue;
    worker.changed.notify_all();
    // Taken out first: once the lock is let go, the hash may be gone.
    if (auto done = std::exchange(job.hash->whenReady_, nullptr)) {
      lock.unlock();
      done();
      lock.lock();
    }
  }
}

}  // namespace dm::term
