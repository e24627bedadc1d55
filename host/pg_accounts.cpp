/*
 * Keeps accounts and their login keys in two PostgreSQL tables, reached through one connection
 * that the object owns. Single statements go through execAgainIfLost(), which repeats them after a
 * reconnection, and their outcome is read from the SQLSTATE and the number of rows touched. Adding
 * a key takes several statements that must hold together, so it runs as a transaction with plain
 * exec() and is repeated as a whole.
 */
#include "host/pg_accounts.h"

#include "host/log.h"
#include "host/pg_schema.h"

namespace dm::host {

namespace {

constexpr char kWho[] = "accounts";
// The SQLSTATE for a row whose primary key or unique columns are already taken.
constexpr char kUniqueViolation[] = "23505";

PgValue keyValue(const LoginPublicKey& key) { return PgValue::blob(std::string(key.begin(), key.end())); }

}  // namespace

// The mode governs later reconnections only: this first connection and the making of the tables do
// wait for the server.
std::unique_ptr<PgAccounts> PgAccounts::open(const std::string& url, std::string& error) {
  // Lookups run on the event loop, which must not wait for a server that is away.
  auto db = PgConnection::open(url, error, PgConnection::Reconnect::WithoutWaiting);
  if (!db || !ensureSchema(*db, error)) return nullptr;
  return std::unique_ptr<PgAccounts>(new PgAccounts(std::move(db)));
}

// A failed query and an unknown name both give nothing; only the failure leaves a log line.
std::optional<std::string> PgAccounts::hashOf(const std::string& name) {
  PgResult r = db_->execAgainIfLost(kWho, "SELECT hash FROM accounts WHERE name = $1", {PgValue::text(name)});
  if (!r.ok()) {
    logLine(std::string(kWho) + ": cannot look up '" + name + "' in PostgreSQL: " + r.error());
    return std::nullopt;
  }
  if (r.rows() == 0) return std::nullopt;
  return r.text(0, 0);
}

// Runs one statement that writes and reads its outcome. The unique violation is tested first
// because it is a failure too and would otherwise come out as Failed. An UPDATE or DELETE that
// matches no row succeeds with 0 rows affected, which means that the name is unknown.
AccountChange PgAccounts::change(const char* sql, std::initializer_list<PgValue> values) {
  PgResult r = db_->execAgainIfLost(kWho, sql, values);
  if (r.state() == kUniqueViolation) return AccountChange::AlreadyExists;
  if (!r.ok()) return AccountChange::Failed;
  return r.affected() == 0 ? AccountChange::NoSuchAccount : AccountChange::Done;
}

AccountChange PgAccounts::add(const std::string& name, const std::string& hash) {
  return change("INSERT INTO accounts (name, hash) VALUES ($1, $2)", {PgValue::text(name), PgValue::text(hash)});
}

AccountChange PgAccounts::setHash(const std::string& name, const std::string& hash) {
  return change("UPDATE accounts SET hash = $2 WHERE name = $1", {PgValue::text(name), PgValue::text(hash)});
}

AccountChange PgAccounts::remove(const std::string& name) {
  return change("DELETE FROM accounts WHERE name = $1", {PgValue::text(name)});
}

std::vector<std::string> PgAccounts::names() {
  std::vector<std::string> out;
  PgResult r = db_->execAgainIfLost(kWho, "SELECT name FROM accounts ORDER BY name");
  // A failed query ends the loop at once, so the caller gets an empty list.
  for (int i = 0; r.ok() && i < r.rows(); ++i) out.push_back(r.text(i, 0));
  return out;
}

bool PgAccounts::exists(const std::string& name) {
  PgResult r = db_->execAgainIfLost(kWho, "SELECT 1 FROM accounts WHERE name = $1", {PgValue::text(name)});
  return r.ok() && r.rows() == 1;
}

std::vector<AccountKey> PgAccounts::keysOf(const std::string& name) {
  std::vector<AccountKey> out;
  PgResult r = db_->execAgainIfLost(
      kWho, "SELECT public_key, added, last_used FROM account_keys WHERE name = $1 ORDER BY added, public_key",
      {PgValue::text(name)});
  for (int i = 0; r.ok() && i < r.rows(); ++i) {
    const std::string bytes = r.blob(i, 0);
    AccountKey k;
    // The column takes bytes of any length but the key array has a fixed size, so a row of another
    // length is left out before the copy could overrun it.
    if (bytes.size() != k.publicKey.size()) continue;
    std::copy(bytes.begin(), bytes.end(), k.publicKey.begin());
    k.added = r.number(i, 1);
    k.lastUsed = r.number(i, 2);
    out.push_back(k);
  }
  return out;
}

KeyChange PgAccounts::addKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys,
                             std::int64_t now) {
  KeyChange c = tryAddKey(name, key, maxKeys, now);
  // An open transaction ends with its connection, so after a loss the work starts over from BEGIN.
  // Failures on a live link, and refusals such as TooMany, are returned without a second try.
  if (c != KeyChange::Failed || !db_->lost() || !db_->recover(kWho)) return c;
  return tryAddKey(name, key, maxKeys, now);
}

// The account's row is locked first, so hosts adding keys to one account at
// once take turns and cannot pass the bound together.
KeyChange PgAccounts::tryAddKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys,
                                std::int64_t now) {
  // Closes the transaction on each early way out, so that the connection is free for the next
  // statement. On a lost link there is nothing to send: the server drops the open transaction
  // itself.
  auto end = [&](KeyChange c) {
    if (!db_->lost()) db_->exec(c == KeyChange::Done ? "COMMIT" : "ROLLBACK");
    return c;
  };
  if (!db_->exec("BEGIN").ok()) return KeyChange::Failed;
  PgResult r = db_->exec("SELECT 1 FROM accounts WHERE name = $1 FOR UPDATE", {PgValue::text(name)});
  if (!r.ok()) return end(KeyChange::Failed);
  if (r.rows() == 0) return end(KeyChange::NoSuchAccount);
  r = db_->exec("SELECT count(*) FROM account_keys WHERE name = $1", {PgValue::text(name)});
  if (!r.ok()) return end(KeyChange::Failed);
  // With maxKeys 3, a count of 2 lets the insert make the third key and a count of 3 is refused.
  // The count is tested before the insert, so a full account answers TooMany even for a key it
  // already has.
  if (r.number(0, 0) >= static_cast<std::int64_t>(maxKeys)) return end(KeyChange::TooMany);
  r = db_->exec("INSERT INTO account_keys (name, public_key, added) VALUES ($1, $2, $3)",
                {PgValue::text(name), keyValue(key), PgValue::number(now)});
  // PostgreSQL refuses further statements in a transaction after an error, so this one too must be
  // rolled back.
  if (r.state() == kUniqueViolation) return end(KeyChange::AlreadyThere);
  if (!r.ok()) return end(KeyChange::Failed);
  PgResult committed = db_->exec("COMMIT");
  return committed.ok() ? KeyChange::Done : KeyChange::Failed;
}

KeyChange PgAccounts::removeKey(const std::string& name, const LoginPublicKey& key) {
  PgResult r = db_->execAgainIfLost(kWho, "DELETE FROM account_keys WHERE name = $1 AND public_key = $2",
                                    {PgValue::text(name), keyValue(key)});
  if (!r.ok()) return KeyChange::Failed;
  if (r.affected() == 1) return KeyChange::Done;
  // No row deleted can mean either of two things; a second query, made only in this case, tells
  // them apart.
  return exists(name) ? KeyChange::NoSuchKey : KeyChange::NoSuchAccount;
}

// Nothing is returned, so a failure here only leaves a log line and does not hold up the caller.
void PgAccounts::keyUsed(const std::string& name, const LoginPublicKey& key, std::int64_t now) {
  PgResult r = db_->execAgainIfLost(kWho, "UPDATE account_keys SET last_used = $3 WHERE name = $1 AND public_key = $2",
                                    {PgValue::text(name), keyValue(key), PgValue::number(now)});
  if (!r.ok()) logLine(std::string(kWho) + ": cannot note the use of a key of '" + name + "': " + r.error());
}

}  // namespace dm::host
