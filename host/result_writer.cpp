/*
 * Commits results on a thread of its own while the event loop goes on. record() numbers a result
 * and queues it, run() takes all that is queued as one batch, and commit() or commitShared()
 * repeats the store's append until it works. The batch's last number then goes back two ways:
 * posted to the loop, where committed() runs the waiting callbacks, and into committedLast_, which
 * drain() blocks on. The mutex covers the queue, the stop flag and the numbers that cross threads;
 * durable_ and waiters_ are touched by the loop alone and need no lock.
 */
#include "host/result_writer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "common/top_ten_lock.h"
#include "common/top_ten_table.h"
#include "host/fault_point.h"
#include "host/host_metrics.h"
#include "host/log.h"

namespace dm::host {

namespace {

ResultWriter* theWriter = nullptr;

// The longest pause between two tries of a commit that failed.
constexpr int kRetryMaxMs = 5000;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall-clock time, since it is stored with the record; secondsSince() uses the steady clock so a
// clock change cannot bend a duration.
std::uint64_t nowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace

ResultWriter::ResultWriter(ResultStore& store, std::string tablePath, Post post, Sharing sharing)
    : store_(store), tablePath_(std::move(tablePath)), post_(std::move(post)), sharing_(sharing) {
  thread_ = std::thread([this] { run(); });
  theWriter = this;
}

ResultWriter::~ResultWriter() {
  if (theWriter == this) theWriter = nullptr;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

ResultWriter* ResultWriter::current() { return theWriter; }

std::uint64_t ResultWriter::record(std::string handle, std::int32_t score) {
  ResultRecord r;
  r.kind = ResultKind::Result;
  r.timeMs = nowMs();
  r.writer = static_cast<std::uint32_t>(::getpid());
  r.handle = std::move(handle);
  r.score = score;
  // queued_ changes in this method alone, on the loop thread, so reading it before the lock gives
  // the same number as the increment below.
  r.seq = queued_ + 1;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(r));
    pendingLast_ = ++queued_;
  }
  wake_.notify_one();
  return queued_;
}

// Runs `then` inside this call when the result is already committed. Otherwise waiters must arrive
// in rising order of seq, as committed() looks at the front alone: a waiter for 7 queued behind
// one for 9 would run only after 9.
void ResultWriter::whenDurable(std::uint64_t seq, std::function<void()> then) {
  if (seq <= durable_) return then();
  waiters_.emplace_back(seq, std::move(then));
}

void ResultWriter::drain() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return committedLast_ >= queued_; });
}

void ResultWriter::run() {
  std::vector<ResultRecord> batch;
  for (;;) {
    std::uint64_t last = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      // Checked whatever ended the wait, so a stop with results still queued commits them first
      // and the thread ends on a later round.
      if (pending_.empty()) return;
      batch.swap(pending_);
      last = pendingLast_;
    }
    if (sharing_ == Sharing::Database) {
      commitShared(batch);
    } else {
      commit(batch);
    }
    batch.clear();
    post_([this, last] { committed(last); });
    {
      std::lock_guard lock(mutex_);
      committedLast_ = last;
    }
    done_.notify_all();
  }
}

void ResultWriter::commit(const std::vector<ResultRecord>& batch) {
  retryUntilStored(batch.size(), [&](std::string& error) {
    const TopTenFileLock lock(tablePath_);
    // Only a failed append is tried again. Once the records are in the journal, a table that
    // cannot be loaded or saved still counts as done, since another round would append the same
    // records twice.
    if (!timedAppend(batch, error)) return false;
    dieHereIfAsked("after-journal-sync");
    enterIntoTable(batch);
    dieHereIfAsked("after-table-save");
    return true;
  });
}

void ResultWriter::commitShared(const std::vector<ResultRecord>& batch) {
  retryUntilStored(batch.size(), [&](std::string& error) { return timedAppend(batch, error); });
  dieHereIfAsked("after-journal-sync");
  for (const ResultRecord& r : batch) {
    const std::string score = std::to_string(r.score);
    logLine("result recorded: " + r.handle + " " + score + " (the host keeping the table enters it)",
            {{"handle", r.handle}, {"score", score}});
    hostMetrics().resultsRecorded.add();
    resultsToday().add();
  }
}

bool ResultWriter::timedAppend(const std::vector<ResultRecord>& batch, std::string& error) {
  const auto started = std::chrono::steady_clock::now();
  const bool appended = store_.append(batch, error);
  hostMetrics().journalCommit.observe(secondsSince(started));
  return appended;
}

// A full disk or a server that is down holds the results here, and the games
// that made them wait for their end, rather than end as if they were recorded.
void ResultWriter::retryUntilStored(std::size_t count, const std::function<bool(std::string&)>& attempt) {
  // Pauses run 100, 200, 400, 800, 1600, 3200 ms, then stay at 5000, as 6400 is over the limit.
  auto pause = std::chrono::milliseconds(100);
  std::string error;
  while (!attempt(error)) {
    logLine("results: " + std::to_string(count) + " results wait to be stored: " + error + "; trying again in " +
            std::to_string(pause.count()) + " ms");
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(kRetryMaxMs));
    error.clear();
  }
}

// The same update the table code runs for one result, once for the batch.
void ResultWriter::enterIntoTable(const std::vector<ResultRecord>& batch) {
  TTopTenTable table;
  table.ClearTopTen();
  if (table.LoadTopTen(tablePath_) == TopTenLoad::Unreadable) {
    logLine("results: " + tablePath_ +
            " cannot be read, so it is left as it is; 'drawmaster-host top --rebuild' "
            "rebuilds it from the journal");
    return;
  }
  std::vector<int> places;
  for (const ResultRecord& r : batch) {
    // Asked before the insert, while the table holds only earlier results; 0 means no place.
    places.push_back(table.TopTenPlace(r.score));
    table.InsertTopTen(r.handle, r.score);
  }
  const auto started = std::chrono::steady_clock::now();
  const bool saved = table.SaveTopTen(tablePath_);
  hostMetrics().tableSave.observe(secondsSince(started));
  if (!saved) {
    logLine("results: " + tablePath_ +
            " could not be saved; the journal keeps the results and the next start "
            "catches the table up");
    return;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // A later result of the same batch may have pushed this one down; the place is the one it took.
    const std::string score = std::to_string(batch[i].score);
    const std::string place = places[i] ? std::to_string(places[i]) : "none";
    logLine("result recorded: " + batch[i].handle + " " + score + (places[i] ? ", place " + place : ", not placed"),
            {{"handle", batch[i].handle}, {"score", score}, {"place", place}});
    hostMetrics().resultsRecorded.add();
    resultsToday().add();
  }
}

void ResultWriter::committed(std::uint64_t seq) {
  durable_ = std::max(durable_, seq);
  while (!waiters_.empty() && waiters_.front().first <= durable_) {
    // Taken off the queue before it runs, since a callback may call whenDurable() and change
    // waiters_.
    auto then = std::move(waiters_.front().second);
    waiters_.pop_front();
    then();
  }
}

}  // namespace dm::host
