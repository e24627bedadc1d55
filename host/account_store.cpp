#include "host/account_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace dm::host {

namespace {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  void bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  int step() { return sqlite3_step(stmt_); }
  std::string column(int i) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::optional<AccountStore> AccountStore::open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // The hashes are nobody else's business: the file is made owner-only.
  mode_t old = ::umask(077);
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  ::umask(old);
  if (rc != SQLITE_OK) {
    error = "cannot open the account database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  // Write-ahead logging lets the host processes that share the folder read
  // while one of them writes.
  rc = sqlite3_exec(db,
                    "PRAGMA journal_mode=WAL;"
                    "CREATE TABLE IF NOT EXISTS accounts ("
                    " name TEXT PRIMARY KEY NOT NULL,"
                    " hash TEXT NOT NULL,"
                    " created INTEGER NOT NULL DEFAULT (strftime('%s','now')))",
                    nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error = "cannot use the account database " + path + ": " + (message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return std::nullopt;
  }
  return AccountStore(db);
}

AccountStore::AccountStore(AccountStore&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

AccountStore& AccountStore::operator=(AccountStore&& other) noexcept {
  std::swap(db_, other.db_);
  return *this;
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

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

AccountChange AccountStore::remove(const std::string& name) {
  return change("DELETE FROM accounts WHERE name = ?1", name, nullptr);
}

std::optional<std::string> AccountStore::hashOf(const std::string& name) {
  Statement s(db_, "SELECT hash FROM accounts WHERE name = ?1");
  if (!s.ok()) return std::nullopt;
  s.bind(1, name);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return s.column(0);
}

std::vector<std::string> AccountStore::names() {
  std::vector<std::string> out;
  Statement s(db_, "SELECT name FROM accounts ORDER BY name");
  while (s.ok() && s.step() == SQLITE_ROW) out.push_back(s.column(0));
  return out;
}

}  // namespace dm::host
