// Results never stall the event loop: an ended game's result is queued here and
// a writer thread commits what has gathered as one batch (one append and one
// fdatasync of the results journal, under the top-ten lock), then enters the
// batch into "TOPBOARD.DAT" in order through the table code, and only then
// tells the loop that those results are safe. A result counts as acknowledged
// when the host sends the caller the InstanceEnd of its game, which waits for
// that moment; a host killed at any point loses no acknowledged result, since
// its start catches the table up from the journal (catchUpTopTen).
//
// [io-thread] record(), lastQueued() and whenDurable() run on the event loop;
// the callbacks given to whenDurable() run there too, posted by the writer.
#ifndef DM_HOST_RESULT_WRITER_H
#define DM_HOST_RESULT_WRITER_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/result_store.h"

namespace dm::host {

class ResultWriter {
 public:
  // `post` runs a function on the event loop (from the writer thread).
  using Post = std::function<void(std::function<void()>)>;
  // Where the results go: the data folder's journal, after which this writer
  // enters them into the table itself; or a database that several hosts
  // share, whose table one host keeps (TopTenKeeper). Either way a commit
  // that fails is tried again until it works, since the callers' InstanceEnd
  // waits for it.
  enum class Sharing { DataFolder, Database };
  ResultWriter(ResultStore& store, std::string tablePath, Post post, Sharing sharing = Sharing::DataFolder);
  // Commits what is queued, then stops the thread.
  ~ResultWriter();
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  // The writer of this process, or nullptr when none runs.
  static ResultWriter* current();

  const std::string& tablePath() const { return tablePath_; }
  // Queues one result; its number in this process's order.
  std::uint64_t record(std::string handle, std::int32_t score);
  std::uint64_t lastQueued() const { return queued_; }
  // Runs `then` on the loop once result `seq` and all before it are committed.
  void whenDurable(std::uint64_t seq, std::function<void()> then);
  // [io-thread] Blocks until everything queued is committed (host shutdown).
  void drain();

 private:
  void run();
  void commit(const std::vector<ResultRecord>& batch);
  void commitShared(const std::vector<ResultRecord>& batch);
  bool timedAppend(const std::vector<ResultRecord>& batch, std::string& error);
  void retryUntilStored(std::size_t count, const std::function<bool(std::string&)>& attempt);
  void enterIntoTable(const std::vector<ResultRecord>& batch);
  void committed(std::uint64_t seq);

  ResultStore& store_;
  std::string tablePath_;
  Post post_;
  Sharing sharing_;

  // Loop side.
  std::uint64_t queued_ = 0;
  std::uint64_t durable_ = 0;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> waiters_;

  // Shared with the writer thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<ResultRecord> pending_;
  std::uint64_t pendingLast_ = 0;    // the number of the last record in pending_
  std::uint64_t committedLast_ = 0;  // the last one committed
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace dm::host

#endif
