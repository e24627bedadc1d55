// The accounts: what a serving host asks of them (the stored password hash of
// a name, the login keys terminals registered for it) and what the `users`
// command changes. They live in SQLite in the data folder (AccountStore) or in
// PostgreSQL, shared by several machines (PgAccounts).
//
// [io-thread] Called on the event loop of the host process that owns it, or by
// the `users` command.
#ifndef DM_HOST_ACCOUNTS_H
#define DM_HOST_ACCOUNTS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/login_key.h"

namespace dm::host {

using net::LoginPublicKey;

// One key a terminal registered for an account.
struct AccountKey {
  LoginPublicKey publicKey{};
  std::int64_t added = 0;     // Unix seconds
  std::int64_t lastUsed = 0;  // Unix seconds of the last login with it; 0: never
};

enum class KeyChange { Done, AlreadyThere, NoSuchAccount, NoSuchKey, TooMany, Failed };
enum class AccountChange { Done, NoSuchAccount, AlreadyExists, Failed };

class Accounts {
 public:
  virtual ~Accounts() = default;
  // The stored hash, or nothing when there is no such account.
  virtual std::optional<std::string> hashOf(const std::string& name) = 0;
  virtual AccountChange add(const std::string& name, const std::string& hash) = 0;
  virtual AccountChange setHash(const std::string& name, const std::string& hash) = 0;
  virtual AccountChange remove(const std::string& name) = 0;
  // Every account name, in order.
  virtual std::vector<std::string> names() = 0;
  // The account's keys, oldest first; empty for no such account.
  virtual std::vector<AccountKey> keysOf(const std::string& name) = 0;
  // Adds `key` at `now` unless the account holds `maxKeys` keys already
  // (TooMany) or holds this one (AlreadyThere); one step, so two hosts adding
  // at once cannot pass the bound together.
  virtual KeyChange addKey(const std::string& name, const LoginPublicKey& key, std::size_t maxKeys,
                           std::int64_t now) = 0;
  virtual KeyChange removeKey(const std::string& name, const LoginPublicKey& key) = 0;
  // A login with `key` succeeded at `now`.
  virtual void keyUsed(const std::string& name, const LoginPublicKey& key, std::int64_t now) = 0;
};

}  // namespace dm::host

#endif
