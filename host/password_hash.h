// Argon2id password hashes in libsodium's string form (crypto_pwhash_str),
// which carries its own salt and cost, so a hash made at any cost verifies.
#ifndef DM_HOST_PASSWORD_HASH_H
#define DM_HOST_PASSWORD_HASH_H

#include <optional>
#include <string>

#include "host/settings.h"

namespace dm::host {

// Nothing when the hash could not be made (out of memory).
std::optional<std::string> hashPassword(const std::string& password, HashCost cost);
bool verifyPassword(const std::string& hash, const std::string& password);
// A valid hash of no one's password, verified against when an account does not
// exist so that a login takes as long for a wrong name as for a wrong password.
const std::string& decoyHash();

}  // namespace dm::host

#endif
