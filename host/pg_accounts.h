// Accounts in PostgreSQL, so several hosts on several machines share them: the
// tables `accounts` (name and argon2id hash) and `account_keys` (the login keys
// of each), pg_schema.h; every statement with bound parameters. A lost
// connection is logged, and each lookup moves a new connection on (one started
// at most once a second) without waiting for the server; until it is through,
// lookups answer "no account".
//
// [io-thread] One object per thread, as its connection is.
#ifndef DM_HOST_PG_ACCOUNTS_H
#define DM_HOST_PG_ACCOUNTS_H

#include <memory>

#include "host/accounts.h"
#include "host/pg_connection.h"

namespace dm::host {

class PgAccounts : public Accounts {
 public:
  // Connects and makes the tables when missing; nothing and `error` when it cannot.
  static std::unique_ptr<PgAccounts> open(const std::string& url, std::string& error);

  std::optional<std::string> hashOf(const std::string& name) override;
  AccountChange add(const std::string& name, const std::string& hash) override;
  AccountChange setHash(const std::string& name, const std::string& hash) override;
  AccountChange remove(const std::string& name) override;
  std::vector<std::string> names() override;
  std::vector<AccountKey> keysOf(const std::string& name) override;
  KeyChange addKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys, std::int64_t now) override;
  KeyChange removeKey(const std::string& name, const LoginPublicKey& key) override;
  void keyUsed(const std::string& name, const LoginPublicKey& key, std::int64_t now) override;

 private:
  explicit PgAccounts(std::unique_ptr<PgConnection> db) : db_(std::move(db)) {}
  AccountChange change(const char* sql, std::initializer_list<PgValue> values);
  KeyChange tryAddKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys, std::int64_t now);
  bool exists(const std::string& name);
  std::unique_ptr<PgConnection> db_;
};

}  // namespace dm::host

#endif
