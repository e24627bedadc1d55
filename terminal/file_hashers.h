// SHA-256 of delivered files on threads of their own, so the UI thread only
// hands each piece over and the files of one delivery hash side by side: the
// small sound files beside the module, each file while its next bytes arrive.
//
// Threads: start(), add(), digest() and ready() are called on one thread (the
// UI thread); the hashing runs on the hashers' threads. The pieces are never
// copied: each must stay where it is until digest() has returned.
//
// Memory: a queued piece is one of the file's own pieces, which the file keeps
// anyway and whose total the signed manifest bounds; the number of threads is
// fixed when the hashers are made.
#ifndef DM_TERMINAL_FILE_HASHERS_H
#define DM_TERMINAL_FILE_HASHERS_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/sha256.h"

namespace dm::term {

class FileHashers;

// The hash of one file's pieces, in the order given.
class RunningHash {
 public:
  // Waits until the worker is done with every queued piece.
  ~RunningHash();
  RunningHash(const RunningHash&) = delete;
  RunningHash& operator=(const RunningHash&) = delete;

  // Queues the next piece; it is hashed after every piece given before.
  void add(net::ByteView piece);
  // Once every queued piece is hashed: the SHA-256 of them all.
  net::Sha256 digest();
  // True once every queued piece is hashed (digest() then returns at once).
  bool ready();
  // `done` runs once every piece queued so far is hashed: on a hasher's thread,
  // or at once on this one when they already are. Replaces an earlier one.
  void whenReady(std::function<void()> done);

 private:
  friend class FileHashers;
  struct Worker;
  explicit RunningHash(Worker& worker) : worker_(worker) {}
  void waitForQueue();

  Worker& worker_;
  net::Sha256Hasher hasher_;  // only the worker's thread touches it while pieces are queued
  // Pieces given but not yet hashed; changed under the worker's mutex.
  std::atomic<std::size_t> queued_{0};
  std::function<void()> whenReady_;  // under the worker's mutex
  bool finished_ = false;
  net::Sha256 digest_{};
};

class FileHashers {
 public:
  // The threads start when the first files are expected or started.
  explicit FileHashers(std::size_t threads = 2);
  // Hashes what is queued, then ends the threads.
  ~FileHashers();
  FileHashers(const FileHashers&) = delete;
  FileHashers& operator=(const FileHashers&) = delete;

  // A new file's hash, on the thread with the fewest bytes still queued.
  std::unique_ptr<RunningHash> start();
  // Files are about to come: the threads wake up now rather than at their first piece.
  void expectFiles();

 private:
  friend class RunningHash;
  struct Job {
    RunningHash* hash;
    net::ByteView piece;
  };
  void run(RunningHash::Worker& worker, std::stop_token stop);
  void startThreads();
  static void awaitWork(RunningHash::Worker& worker);
  static void wakeUp(RunningHash::Worker& worker);

  std::size_t threads_;
  std::vector<std::unique_ptr<RunningHash::Worker>> workers_;
};

struct RunningHash::Worker {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::deque<FileHashers::Job> jobs;
  std::atomic<std::size_t> jobCount{0};  // jobs.size(), for looking without the lock
  std::size_t queuedBytes = 0;
  bool getReady = false;  // a file has begun: its pieces are due
  std::jthread thread;
};

}  // namespace dm::term

#endif
