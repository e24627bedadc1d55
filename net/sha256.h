// SHA-256 (libsodium) of bytes and files, and its hexadecimal form.
#ifndef DM_NET_SHA256_H
#define DM_NET_SHA256_H

#include <optional>
#include <string>
#include <string_view>

#include <sodium.h>

#include "net/messages.h"

namespace dm::net {

class Sha256Hasher {
 public:
  Sha256Hasher();
  void update(ByteView bytes);
  Sha256 finish();

 private:
  crypto_hash_sha256_state state_;
};

Sha256 sha256Of(ByteView bytes);
// Nothing when the file cannot be read.
std::optional<Sha256> sha256OfFile(const std::string& path);

// Lower-case hexadecimal, two digits a byte.
std::string toHex(ByteView bytes);
// Exactly 64 hexadecimal digits (either case), else nothing.
std::optional<Sha256> sha256FromHex(std::string_view hex);

// libsodium's one-time setup; safe to call from any thread, any number of times.
void initSodium();

}  // namespace dm::net

#endif
