/*
 * Writes batches of result records to the shared journal and reads them back in id order. append()
 * sends a batch as one transaction and, if the link broke, reconnects and sends the same batch
 * again under the same origin and sequence numbers. read() is readAfter() from the start, and both
 * hand each row to a callback.
 */
#include "host/pg_result_store.h"

#include <random>

#include "host/pg_schema.h"

namespace dm::host {

namespace {

constexpr char kWho[] = "results";

// Two 32-bit draws fill the high and low halves of one 64-bit number. It is drawn once per opened
// store, so records of two stores with equal sequence numbers stay apart.
std::int64_t randomOrigin() {
  std::random_device device;
  std::uint64_t high = device();
  return static_cast<std::int64_t>((high << 32) | device());
}

std::string asText(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::unique_ptr<PgResultStore> PgResultStore::open(const std::string& url, std::string& error) {
  auto db = PgConnection::open(url, error);
  if (!db || !ensureSchema(*db, error)) return nullptr;
  return std::unique_ptr<PgResultStore>(new PgResultStore(std::move(db), randomOrigin()));
}

bool PgResultStore::append(const std::vector<ResultRecord>& batch, std::string& error) {
  if (appendOnce(batch, error)) return true;
  // The COMMIT may have reached the server before the link broke: sending the
  // batch again is safe, since (origin, seq) keeps a record from being entered twice.
  if (!db_->lost() || !db_->recover(kWho)) return false;
  return appendOnce(batch, error);
}

bool PgResultStore::appendOnce(const std::vector<ResultRecord>& batch, std::string& error) {
  // The message is taken from the failed result before ROLLBACK is sent. The rollback leaves the
  // connection ready for the next batch.
  auto failed = [&](const PgResult& r) {
    error = "PostgreSQL at " + db_->shownUrl() + ": " + r.error();
    if (!db_->lost()) db_->exec("ROLLBACK");
    return false;
  };
  PgResult r = db_->exec("BEGIN");
  if (!r.ok()) return failed(r);
  // Taken before the first insert, because ids are drawn while inserting, and held until the
  // transaction ends. Without it one host could draw id 7 and another commit id 8 first; a reader
  // that had seen 8 would then ask for ids above 8 and miss 7.
  if (!(r = db_->exec("SELECT pg_advisory_xact_lock($1)", {PgValue::number(kResultsAppendLock)})).ok())
    return failed(r);
  for (const ResultRecord& record : batch) {
    r = db_->exec(
        "INSERT INTO results (origin, seq, kind, time_ms, writer, handle, score, base)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (origin, seq) DO NOTHING",
        {PgValue::number(origin_), PgValue::number(static_cast<std::int64_t>(record.seq)),
         PgValue::number(static_cast<int>(record.kind)), PgValue::number(static_cast<std::int64_t>(record.timeMs)),
         PgValue::number(static_cast<std::int64_t>(record.writer)), PgValue::blob(record.handle),
         PgValue::number(record.score), PgValue::blob(asText(record.table))});
    if (!r.ok()) return failed(r);
  }
  // PostgreSQL delivers a notification only when its transaction commits, so listeners are not
  // woken for rows they cannot see yet.
  if (!(r = db_->exec("SELECT pg_notify($1, '')", {PgValue::text(kResultsChannel)})).ok()) return failed(r);
  if (!(r = db_->exec("COMMIT")).ok()) return failed(r);
  return true;
}

bool PgResultStore::read(const std::function<void(const ResultRecord&)>& visit, std::string& error) {
  // A bigserial starts at 1, so 0 lies below every id it hands out.
  return readAfter(
      0, [&](std::int64_t, const ResultRecord& r) { visit(r); }, error);
}

bool PgResultStore::readAfter(std::int64_t after, const Visit& visit, std::string& error) {
  PgResult r = db_->execAgainIfLost(
      kWho, "SELECT id, kind, time_ms, writer, handle, score, base FROM results WHERE id > $1 ORDER BY id",
      {PgValue::number(after)});
  if (!r.ok()) {
    error = "cannot read the results in PostgreSQL at " + db_->shownUrl() + ": " + r.error();
    return false;
  }
  for (int i = 0; i < r.rows(); ++i) {
    ResultRecord record;
    const std::int64_t kind = r.number(i, 1);
    // Tested before the cast to ResultKind. An unknown kind stops the read, though the rows before
    // it have already been visited.
    if (kind != static_cast<int>(ResultKind::Base) && kind != static_cast<int>(ResultKind::Result)) {
      error = "result " + r.text(i, 0) + " in PostgreSQL has the unknown kind " + r.text(i, 1);
      return false;
    }
    record.kind = static_cast<ResultKind>(kind);
    record.timeMs = static_cast<std::uint64_t>(r.number(i, 2));
    record.writer = static_cast<std::uint32_t>(r.number(i, 3));
    record.handle = r.blob(i, 4);
    record.score = static_cast<std::int32_t>(r.number(i, 5));
    // A NULL base leaves the record's table empty.
    if (!r.isNull(i, 6)) {
      std::string table = r.blob(i, 6);
      record.table.assign(table.begin(), table.end());
    }
    visit(r.number(i, 0), record);
  }
  return true;
}

}  // namespace dm::host
