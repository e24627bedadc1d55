// The terminal's own Ed25519 login key, kept in one file in the user's data
// folder ($XDG_DATA_HOME/drawmaster/login.key): the 64-byte secret key as
// crypto_sign makes it, mode 600. A file that anybody else could read, that
// is a symbolic link or not the user's own is refused, never used: a key
// others may have copied proves nothing.
#ifndef DM_TERMINAL_LOGIN_KEY_H
#define DM_TERMINAL_LOGIN_KEY_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "net/login_key.h"

namespace dm::term {

class LoginKey {
 public:
  // The key in `path`; nothing and `error` (one line) when it is missing or refused.
  static std::optional<LoginKey> load(const std::string& path, std::string& error);
  // The key in `path`, made first (with its folder) when there is none.
  static std::optional<LoginKey> loadOrCreate(const std::string& path, std::string& error);

  LoginKey(const LoginKey& other) = default;
  LoginKey& operator=(const LoginKey& other) = default;
  ~LoginKey();

  const net::LoginPublicKey& publicKey() const { return publicKey_; }
  net::LoginSignature sign(const net::Bytes& statement) const;

 private:
  LoginKey() = default;
  std::array<std::uint8_t, 64> secret_{};
  net::LoginPublicKey publicKey_{};
};

// $XDG_DATA_HOME/drawmaster/login.key (~/.local/share when unset).
std::string defaultLoginKeyPath();

}  // namespace dm::term

#endif
