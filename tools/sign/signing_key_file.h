// The bundle signing key on disk: the 64-byte Ed25519 secret key as 128 hex
// digits and a newline, in a file only its owner may read.
#ifndef DM_TOOLS_SIGN_SIGNING_KEY_FILE_H
#define DM_TOOLS_SIGN_SIGNING_KEY_FILE_H

#include <filesystem>
#include <optional>
#include <string>

#include "net/manifest.h"

namespace dm::net {

// Nothing and `error` set when the file is missing, malformed or readable by others.
std::optional<SigningKeyPair> loadSigningKey(const std::filesystem::path& path, std::string& error);
// Loads the key, or makes one when the file does not exist yet.
std::optional<SigningKeyPair> loadOrCreateSigningKey(const std::filesystem::path& path, std::string& error);

}  // namespace dm::net

#endif
