// Puts checked client files into the cache on a thread of its own, so neither
// a delivery nor the UI ever waits for the file system. Each file is written
// once, beside its final name, then moved in place; the game itself runs from
// the checked bytes in memory, never from what is written here.
#ifndef DM_TERMINAL_CACHE_WRITER_H
#define DM_TERMINAL_CACHE_WRITER_H

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "terminal/verified_file.h"

namespace dm::term {

// Writes `bytes` as the file at `path`: into `path`.part (whatever lies under
// that name goes first), then in place of whatever `path` was. False and
// `error` (one line) when that fails; nothing is left under the temporary name.
bool writeCachedFile(const std::filesystem::path& path, const FileBytes& bytes, std::string& error);

class CacheWriter {
 public:
  // `log` gets a line for each file that could not be written (on the writer's thread).
  explicit CacheWriter(std::function<void(const std::string&)> log);
  // Writes what is still queued first.
  ~CacheWriter();
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  // Queues `bytes` to become the file at `path`. A file still queued for the
  // same path is dropped: it would be overwritten at once. So the queue never
  // holds more than one entry per path.
  void store(std::filesystem::path path, std::shared_ptr<const FileBytes> bytes);
  // Returns once everything queued so far is written.
  void waitIdle();

 private:
  void run(std::stop_token stop);

  std::function<void(const std::string&)> log_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::pair<std::filesystem::path, std::shared_ptr<const FileBytes>>> queue_;
  bool writing_ = false;
  std::jthread thread_;  // last: it starts once everything above is there
};

}  // namespace dm::term

#endif
