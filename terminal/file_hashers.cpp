#include "terminal/file_hashers.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace dm::term {

void RunningHash::add(net::ByteView piece) {
  {
    std::lock_guard lock(worker_.mutex);
    worker_.jobs.push_back({this, piece});
    worker_.jobCount.store(worker_.jobs.size(), std::memory_order_release);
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

// What is left is a few pieces at most when a file is wanted, less than
// waking up from a sleep takes here: look for a while first.
void RunningHash::waitForQueue() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
  while (queued_.load(std::memory_order_acquire) > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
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

FileHashers::FileHashers(std::size_t threads) : threads_(std::max<std::size_t>(1, threads)) {}

// A start from a current cache delivers nothing: the threads begin with the first delivery.
void FileHashers::startThreads() {
  while (workers_.size() < threads_) {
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
  startThreads();
  RunningHash::Worker* least = nullptr;
  std::size_t leastBytes = 0;
  for (auto& worker : workers_) {
    std::lock_guard lock(worker->mutex);
    if (!least || worker->queuedBytes < leastBytes) least = worker.get(), leastBytes = worker->queuedBytes;
  }
  // The file's first piece is due: the thread gets ready for it now.
  wakeUp(*least);
  return std::unique_ptr<RunningHash>(new RunningHash(*least));
}

void FileHashers::expectFiles() {
  startThreads();
  for (auto& worker : workers_) wakeUp(*worker);
}

void FileHashers::wakeUp(RunningHash::Worker& worker) {
  {
    std::lock_guard lock(worker.mutex);
    worker.getReady = true;
  }
  worker.changed.notify_all();
}

// Waking a sleeping thread costs tens of microseconds here, about what a
// piece takes to arrive; so between the pieces of a delivery the thread looks
// for the next one for a while before it sleeps.
void FileHashers::awaitWork(RunningHash::Worker& worker) {
  constexpr auto kLookFor = std::chrono::microseconds(250);
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  while (worker.jobCount.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
}

void FileHashers::run(RunningHash::Worker& worker, std::stop_token stop) {
  std::unique_lock lock(worker.mutex);
  for (;;) {
    // Stopping still hashes what is queued: a file waits for its digest.
    worker.changed.wait(lock, stop, [&] { return !worker.jobs.empty() || worker.getReady; });
    if (worker.jobs.empty() && !worker.getReady) return;
    if (worker.jobs.empty()) {
      worker.getReady = false;
      lock.unlock();
      awaitWork(worker);
      lock.lock();
      continue;
    }
    Job job = worker.jobs.front();
    worker.jobs.pop_front();
    worker.jobCount.store(worker.jobs.size(), std::memory_order_release);
    lock.unlock();
    job.hash->hasher_.update(job.piece);
    lock.lock();
    worker.queuedBytes -= job.piece.size();
    if (--job.hash->queued_ == 0) {
      worker.changed.notify_all();
      // Taken out first: once the lock is let go, the hash may be gone.
      if (auto done = std::exchange(job.hash->whenReady_, nullptr)) {
        lock.unlock();
        done();
        lock.lock();
      }
    }
    if (worker.jobs.empty()) {
      lock.unlock();
      awaitWork(worker);
      lock.lock();
    }
  }
}

}  // namespace dm::term
