#include "terminal/cache_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dm::term {

namespace fs = std::filesystem;

// No fsync: a cached copy is checked against the signed manifest every time
// before it is used, so one a crash left short is fetched again, never used.
bool writeCachedFile(const fs::path& path, const FileBytes& bytes, std::string& error) {
  const fs::path temp = path.string() + ".part";
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = writePieces(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  const int written = errno;
  std::error_code ec;
  // The old entry goes first: a folder planted under the name would stop the
  // rename, and ext4 flushes a file renamed over another one (milliseconds per
  // file). A crash in between leaves the file missing, so it is fetched again.
  if (ok) fs::remove_all(path, ec);
  if (ok && !ec) fs::rename(temp, path, ec);
  if (!ok || ec) {
    error = "cannot keep " + path.string() + ": " + (ec ? ec.message() : std::strerror(written));
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

CacheWriter::CacheWriter(std::function<void(const std::string&)> log)
    : log_(std::move(log)), thread_([this](std::stop_token stop) { run(stop); }) {}

CacheWriter::~CacheWriter() {
  thread_.request_stop();
  thread_.join();
}

void CacheWriter::store(fs::path path, std::shared_ptr<const FileBytes> bytes) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [&](const auto& queued) { return queued.first == path; });
    queue_.emplace_back(std::move(path), std::move(bytes));
  }
  changed_.notify_all();
}

void CacheWriter::waitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void CacheWriter::run(std::stop_token stop) {
  // Background work: a batch thread at a lower priority never preempts the
  // UI or network thread when it wakes up to write.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  std::unique_lock lock(mutex_);
  for (;;) {
    // Stopping still writes what is queued.
    changed_.wait(lock, stop, [this] { return !queue_.empty(); });
    if (queue_.empty()) return;
    auto [path, bytes] = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    std::string error;
    if (!writeCachedFile(path, *bytes, error)) log_(error);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace dm::term
