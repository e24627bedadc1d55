/*
 * Keeps accounts and their login keys in one SQLite connection. `open` prepares the database and
 * hands out the store that owns the connection; each method then compiles its statement, binds
 * values, steps it and lets Statement release it on return. Writes are judged by the step's result
 * and by the number of rows changed, which must be read before another write runs on the same
 * connection. Where zero rows could have several causes, follow-up queries find out which one to
 * report.
 */
#include "host/account_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <utility>

namespace dm::host {

namespace {

// Owns one prepared statement for the length of a scope. When preparing fails the pointer stays
// null, so callers ask `ok` before they bind; finalizing null does nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  void bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive this call.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, const LoginPublicKey& key) {
    sqlite3_bind_blob(stmt_, i, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  int step() { return sqlite3_step(stmt_); }
  std::string column(int i) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // The text is fetched before its byte count, as SQLite may convert the value on the way. NULL
    // becomes an empty string.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : "";
  }
  std::int64_t integer(int i) { return sqlite3_column_int64(stmt_, i); }
  // False when the column does not hold a key's bytes.
  bool key(int i, LoginPublicKey& out) {
    const void* p = sqlite3_column_blob(stmt_, i);
    // A blob of another length is turned down before the copy, which writes exactly the size of
    // `out`.
    if (!p || sqlite3_column_bytes(stmt_, i) != static_cast<int>(out.size())) return false;
    std::memcpy(out.data(), p, out.size());
    return true;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::optional<AccountStore> AccountStore::open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // The hashes are nobody else's business: the file is made owner-only.
  mode_t old = ::umask(077);
  // The umask belongs to the whole process, so the old one is put back right after this call,
  // before the result is looked at.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  ::umask(old);
  if (rc != SQLITE_OK) {
    error = "cannot open the account database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite can hand back a connection even when opening fails, and it must be closed. The
    // message above is read first because it lives in that connection.
    sqlite3_close(db);
    return std::nullopt;
  }
  // Set before the statements below, which may themselves meet a lock: they wait up to 5 seconds
  // for it instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  // Write-ahead logging lets the host processes that share the folder read
  // while one of them writes.
  rc = sqlite3_exec(db,
                    "PRAGMA journal_mode=WAL;"
                    "CREATE TABLE IF NOT EXISTS accounts ("
                    " name TEXT PRIMARY KEY NOT NULL,"
                    " hash TEXT NOT NULL,"
                    " created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
                    // Added with login keys; older databases gain it here.
                    "CREATE TABLE IF NOT EXISTS account_keys ("
                    " name TEXT NOT NULL REFERENCES accounts(name) ON DELETE CASCADE,"
                    " public_key BLOB NOT NULL,"
                    " added INTEGER NOT NULL,"
                    " last_used INTEGER NOT NULL DEFAULT 0,"
                    " PRIMARY KEY (name, public_key));"
                    "PRAGMA foreign_keys=ON",
                    nullptr, nullptr, &message);
  // The script stops at its first failing statement. The message was allocated by SQLite and has
  // to be given back with sqlite3_free.
  if (rc != SQLITE_OK) {
    error = "cannot use the account database " + path + ": " + (message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return std::nullopt;
  }
  return AccountStore(db);
}

// The source is left with null, which its destructor may close without effect; so one object at a
// time owns the connection.
AccountStore::AccountStore(AccountStore&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

AccountStore& AccountStore::operator=(AccountStore&& other) noexcept {
  // The old connection passes to `other` and is closed when that object is destroyed.
  std::swap(db_, other.db_);
  return *this;
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

// Runs a write on the accounts table with `a` as ?1 and, unless null, `b` as ?2. Zero changed rows
// mean that the WHERE matched no name. Setting the same hash again still counts as one change.
AccountChange AccountStore::change(const char* sql, const std::string& a, const std::string* b) {
  Statement s(db_, sql);
  if (!s.ok()) return AccountChange::Failed;
  s.bind(1, a);
  if (b) s.bind(2, *b);
  int rc = s.step();
  if (rc == SQLITE_CONSTRAINT) return AccountChange::AlreadyExists;
  if (rc != SQLITE_DONE) return AccountChange::Failed;
  return sqlite3_changes(db_) == 0 ? AccountChange::NoSuchAccount : AccountChange::Done;
}

AccountChange AccountStore::add(const std::string& name, const std::string& hash) {
  return change("INSERT INTO accounts (name, hash) VALUES (?1, ?2)", name, &hash);
}

AccountChange AccountStore::setHash(const std::string& name, const std::string& hash) {
  return change("UPDATE accounts SET hash = ?2 WHERE name = ?1", name, &hash);
}

// The account's keys go with it by ON DELETE CASCADE, which works because `open` turns foreign
// keys on for this connection. Cascaded rows are not in the change count: an account with three
// keys still counts 1.
AccountChange AccountStore::remove(const std::string& name) {
  return change("DELETE FROM accounts WHERE name = ?1", name, nullptr);
}

// Nothing also comes back when the query fails, so a caller cannot tell that from an unknown name.
std::optional<std::string> AccountStore::hashOf(const std::string& name) {
  Statement s(db_, "SELECT hash FROM accounts WHERE name = ?1");
  if (!s.ok()) return std::nullopt;
  s.bind(1, name);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return s.column(0);
}

// The order is by bytes, SQLite's default: "Zed" comes before "adam".
std::vector<std::string> AccountStore::names() {
  std::vector<std::string> out;
  Statement s(db_, "SELECT name FROM accounts ORDER BY name");
  while (s.ok() && s.step() == SQLITE_ROW) out.push_back(s.column(0));
  return out;
}

bool AccountStore::exists(const std::string& name) {
  Statement s(db_, "SELECT 1 FROM accounts WHERE name = ?1");
  if (!s.ok()) return false;
  s.bind(1, name);
  return s.step() == SQLITE_ROW;
}

std::vector<AccountKey> AccountStore::keysOf(const std::string& name) {
  std::vector<AccountKey> out;
  // Keys added in the same second are put in order by rowid.
  Statement s(db_, "SELECT public_key, added, last_used FROM account_keys WHERE name = ?1 ORDER BY added, rowid");
  if (!s.ok()) return out;
  s.bind(1, name);
  while (s.step() == SQLITE_ROW) {
    AccountKey k;
    // A row whose blob has the wrong length is left out here, though addKey still counts it
    // towards the bound.
    if (!s.key(0, k.publicKey)) continue;
    k.added = s.integer(1);
    k.lastUsed = s.integer(2);
    out.push_back(k);
  }
  return out;
}

// Account, bound and insertion are settled in one statement. With maxKeys 5, an account holding 4
// passes 4 < 5 and gets the row; with 5 held nothing is inserted, and the queries after it find
// the reason.
KeyChange AccountStore::addKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys,
                               std::int64_t now) {
  Statement s(db_,
              "INSERT INTO account_keys (name, public_key, added) SELECT ?1, ?2, ?3"
              " WHERE EXISTS (SELECT 1 FROM accounts WHERE name = ?1)"
              " AND (SELECT COUNT(*) FROM account_keys WHERE name = ?1) < ?4");
  if (!s.ok()) return KeyChange::Failed;
  s.bind(1, name);
  s.bind(2, key);
  s.bind(3, now);
  s.bind(4, static_cast<std::int64_t>(maxKeys));
  int rc = s.step();
  // With room left, a key held already runs into the primary key.
  if (rc == SQLITE_CONSTRAINT) return KeyChange::AlreadyThere;
  if (rc != SQLITE_DONE) return KeyChange::Failed;
  if (sqlite3_changes(db_) == 1) return KeyChange::Done;
  if (!exists(name)) return KeyChange::NoSuchAccount;
  Statement held(db_, "SELECT 1 FROM account_keys WHERE name = ?1 AND public_key = ?2");
  if (!held.ok()) return KeyChange::Failed;
  held.bind(1, name);
  held.bind(2, key);
  // An account that is full never reaches that constraint, so a repeated key must be looked up to
  // be told from one too many.
  return held.step() == SQLITE_ROW ? KeyChange::AlreadyThere : KeyChange::TooMany;
}

KeyChange AccountStore::removeKey(const std::string& name, const LoginPublicKey& key) {
  Statement s(db_, "DELETE FROM account_keys WHERE name = ?1 AND public_key = ?2");
  if (!s.ok()) return KeyChange::Failed;
  s.bind(1, name);
  s.bind(2, key);
  if (s.step() != SQLITE_DONE) return KeyChange::Failed;
  // Name and key form the primary key, so at most one row can go.
  if (sqlite3_changes(db_) == 1) return KeyChange::Done;
  return exists(name) ? KeyChange::NoSuchKey : KeyChange::NoSuchAccount;
}

// Nothing is reported: a failed update leaves the old time in place and does not stop the login.
void AccountStore::keyUsed(const std::string& name, const LoginPublicKey& key, std::int64_t now) {
  Statement s(db_, "UPDATE account_keys SET last_used = ?3 WHERE name = ?1 AND public_key = ?2");
  if (!s.ok()) return;
  s.bind(1, name);
  s.bind(2, key);
  s.bind(3, now);
  s.step();
}

}  // namespace dm::host
