/*
 * Creates the shared tables by running a fixed list of statements in one transaction. Their order
 * matters: the lock comes before the first table, and accounts before account_keys, which refers
 * to it. PostgreSQL can roll back CREATE TABLE, so a failure part of the way leaves no new table
 * behind. A table that already exists is kept as it is, even if its columns differ from these.
 */
#include "host/pg_schema.h"

namespace dm::host {

bool ensureSchema(PgConnection& db, std::string& error) {
  // Hosts that start together would race in CREATE TABLE IF NOT EXISTS; the
  // transaction's advisory lock lets one make the tables at a time.
  const char* steps[] = {
      "BEGIN",
      "SELECT pg_advisory_xact_lock($1)",
      "CREATE TABLE IF NOT EXISTS accounts ("
      " name text PRIMARY KEY,"
      " hash text NOT NULL,"
      " created timestamptz NOT NULL DEFAULT now())",
      "CREATE TABLE IF NOT EXISTS account_keys ("
      " name text NOT NULL REFERENCES accounts (name) ON DELETE CASCADE,"
      " public_key bytea NOT NULL,"
      " added bigint NOT NULL,"
      " last_used bigint NOT NULL DEFAULT 0,"
      " PRIMARY KEY (name, public_key))",
      "CREATE TABLE IF NOT EXISTS results ("
      " id bigserial PRIMARY KEY,"
      " origin bigint NOT NULL,"
      " seq bigint NOT NULL,"
      " kind smallint NOT NULL,"
      " time_ms bigint NOT NULL,"
      " writer integer NOT NULL,"
      " handle bytea NOT NULL,"
      " score integer NOT NULL,"
      " base bytea,"
      " UNIQUE (origin, seq))",
      "COMMIT",
  };
  for (const char* sql : steps) {
    // Compares pointers, not text: the lock statement is the one step with a parameter and must
    // stay at index 1.
    PgResult r = sql == steps[1] ? db.exec(sql, {PgValue::number(kSchemaLock)}) : db.exec(sql);
    if (!r.ok()) {
      error = "cannot make the tables in PostgreSQL at " + db.shownUrl() + ": " + r.error();
      db.exec("ROLLBACK");
      return false;
    }
  }
  return true;
}

}  // namespace dm::host
