/*
 * Keeps a table file in step with a shared PostgreSQL store, on one thread. Each turn of run()
 * takes the due stages in order: recover the connection, get the lock, catch up, enter new
 * records, save; keeping_, caughtUp_ and unsaved_ tell which are due. A failed catch-up or save is
 * tried again on a later turn. Between turns the thread sleeps in poll() on the server's socket
 * and on wakeFd_, through which the destructor wakes it.
 */
#include "host/top_ten_keeper.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "common/top_ten_lock.h"
#include "host/log.h"
#include "host/pg_schema.h"
#include "host/top_ten_fold.h"

namespace dm::host {

namespace {

constexpr char kWho[] = "top ten";
// The longest sleep between two turns, in milliseconds, and so also the pace of lock attempts and
// retried saves.
constexpr int kLockTryMs = 1000;

}  // namespace

TopTenKeeper::TopTenKeeper(std::unique_ptr<PgResultStore> store, std::string tablePath)
    : store_(std::move(store)), tablePath_(std::move(tablePath)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  thread_ = std::thread([this] { run(); });
}

TopTenKeeper::~TopTenKeeper() {
  // Set before the write, so the thread finds it on waking. The eventfd stays readable, so a write
  // that comes before poll() is not lost.
  stopping_ = true;
  std::uint64_t one = 1;
  ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
  (void)ignored;
  thread_.join();
  ::close(wakeFd_);
}

void TopTenKeeper::run() {
  PgConnection& db = store_->connection();
  while (!stopping_) {
    if (db.lost()) {
      if (keeping_)
        logLine("top ten: this host no longer keeps " + tablePath_ + " (its lock went with the connection)");
      // Another host may take the lock and write the file meanwhile, so table_ is not relied on
      // again until a new catch-up.
      keeping_ = false;
      caughtUp_ = false;
      if (!db.recover(kWho)) {
        waitForTheServer();
        continue;
      }
    }
    if (!keeping_) tryForTheLock();
    if (keeping_ && !caughtUp_) caughtUp_ = catchUp();
    if (keeping_ && caughtUp_) enterNew();
    if (keeping_ && unsaved_) save();
    waitForTheServer();
  }
}

void TopTenKeeper::tryForTheLock() {
  PgConnection& db = store_->connection();
  PgResult r = db.exec("SELECT pg_try_advisory_lock($1)", {PgValue::number(kTopTenKeeperLock)});
  if (!r.ok() || r.text(0, 0) != "t") {
    // Logged once while another host holds the lock: the flag silences the tries that follow, and
    // a failed query clears it.
    if (r.ok() && !toldOfOther_) logLine("top ten: another host keeps the table; this one only stores its results");
    toldOfOther_ = r.ok();
    return;
  }
  // Listening before the catch-up reads, so no commit falls between the two.
  if (!db.exec("LISTEN drawmaster_results").ok()) return;
  keeping_ = true;
  toldOfOther_ = false;
  logLine("top ten: this host keeps " + tablePath_ + " (it holds the PostgreSQL advisory lock)");
}

bool TopTenKeeper::catchUp() {
  // Held until the end of the function, as settleTopTen() counts on its caller for the lock.
  const TopTenFileLock lock(tablePath_);
  TTopTenTable folded;
  std::int64_t last = 0;
  std::size_t records = 0;
  std::string error;
  bool read = store_->readAfter(
      0,
      [&](std::int64_t id, const ResultRecord& r) {
        applyResult(folded, r);
        last = id;
        ++records;
      },
      error);
  if (read) {
    switch (settleTopTen(*store_, folded, records, tablePath_, error)) {
      case CatchUp::AlreadyCurrent: break;
      case CatchUp::Saved: logLine(tablePath_ + " caught up with the results in PostgreSQL"); break;
      case CatchUp::Failed: read = false; break;
    }
  }
  if (!read) {
    logLine("top ten: the table is not caught up with the results: " + error);
    return false;
  }
  // The two change together and only on success: lastId_ must name the last record in table_, or
  // enterNew() would enter a record twice or skip one.
  table_ = folded;
  lastId_ = last;
  return true;
}

void TopTenKeeper::enterNew() {
  PgConnection& db = store_->connection();
  // Takes in what has arrived without waiting for more. The loop then empties the queue, so
  // several notices lead to a single read.
  if (!PQconsumeInput(db.raw())) return;
  bool told = false;
  while (PGnotify* n = PQnotifies(db.raw())) {
    told = true;
    PQfreemem(n);
  }
  if (!told) return;
  std::string error;
  bool read = store_->readAfter(
      lastId_,
      [&](std::int64_t id, const ResultRecord& r) {
        lastId_ = id;
        unsaved_ = true;
        if (r.kind != ResultKind::Result) return applyResult(table_, r);
        // Asked before the record goes in, as its own entry would otherwise take part in the
        // comparison.
        const int place = table_.TopTenPlace(r.score);
        applyResult(table_, r);
        const std::string score = std::to_string(r.score);
        const std::string shown = place ? std::to_string(place) : "none";
        logLine("top ten: " + r.handle + " " + score + (place ? ", place " + shown : ", not placed"),
                {{"handle", r.handle}, {"score", score}, {"place", shown}});
      },
      error);
  if (!read) logLine("top ten: " + error);
}

void TopTenKeeper::save() {
  const TopTenFileLock lock(tablePath_);
  const bool saved = table_.SaveTopTen(tablePath_);
  // Only a change is logged: a save that fails for a minute gives one line, not sixty.
  if (!saved && !saveFailing_) logLine("top ten: " + tablePath_ + " could not be saved; trying again every second");
  if (saved && saveFailing_) logLine("top ten: " + tablePath_ + " saved again");
  saveFailing_ = !saved;
  unsaved_ = !saved;
}

// Until the server has something for us, a second has passed, or the host stops.
void TopTenKeeper::waitForTheServer() {
  const int socket = store_->connection().socket();
  // Without a connection the socket is negative, and poll() then watches wakeFd_ alone.
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {socket, POLLIN, 0}};
  ::poll(fds, socket >= 0 ? 2 : 1, kLockTryMs);
}

}  // namespace dm::host
