// Accounts in SQLite ("accounts.db" in the data folder): name and argon2id
// hash, and the login keys of each account (a database made before keys
// existed gains their table when it is opened). Every statement is prepared
// with bound parameters.
//
// [any-thread] One object per thread; SQLite serialises the writers.
#ifndef DM_HOST_ACCOUNT_STORE_H
#define DM_HOST_ACCOUNT_STORE_H

#include <optional>
#include <string>
#include <vector>

#include "host/accounts.h"

struct sqlite3;

namespace dm::host {

inline constexpr char kAccountsFile[] = "accounts.db";

class AccountStore : public Accounts {
 public:
  // Opens (and when missing, creates) the database; nothing and `error` set on failure.
  static std::optional<AccountStore> open(const std::string& path, std::string& error);
  AccountStore(AccountStore&& other) noexcept;
  AccountStore& operator=(AccountStore&& other) noexcept;
  ~AccountStore() override;

  AccountChange add(const std::string& name, const std::string& hash) override;
  AccountChange setHash(const std::string& name, const std::string& hash) override;
  AccountChange remove(const std::string& name) override;
  // The stored hash, or nothing when there is no such account.
  std::optional<std::string> hashOf(const std::string& name) override;
  std::vector<std::string> names() override;
  std::vector<AccountKey> keysOf(const std::string& name) override;
  KeyChange addKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys, std::int64_t now) override;
  KeyChange removeKey(const std::string& name, const LoginPublicKey& key) override;
  void keyUsed(const std::string& name, const LoginPublicKey& key, std::int64_t now) override;

 private:
  explicit AccountStore(sqlite3* db) : db_(db) {}
  AccountChange change(const char* sql, const std::string& a, const std::string* b);
  bool exists(const std::string& name);
  sqlite3* db_ = nullptr;
};

}  // namespace dm::host

#endif
