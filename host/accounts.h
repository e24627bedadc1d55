// What a serving host asks of its accounts: the stored password hash of a
// name. The accounts live in SQLite in the data folder (AccountStore); a store
// that several machines share implements the same lookups.
//
// [io-thread] Called on the event loop of the host process that owns it.
#ifndef DM_HOST_ACCOUNTS_H
#define DM_HOST_ACCOUNTS_H

#include <optional>
#include <string>

namespace dm::host {

class Accounts {
 public:
  virtual ~Accounts() = default;
  // The stored hash, or nothing when there is no such account.
  virtual std::optional<std::string> hashOf(const std::string& name) = 0;
};

}  // namespace dm::host

#endif
