// A terminal's login key for tests that speak the key-login messages
// themselves: a fresh Ed25519 pair and the signature a terminal makes for a
// host's challenge on a plain link.
#ifndef DM_TESTS_HOST_TEST_LOGIN_KEY_H
#define DM_TESTS_HOST_TEST_LOGIN_KEY_H

#include <sodium.h>

#include <array>
#include <string>

#include "net/login_key.h"

namespace dm::host::test {

struct TestKey {
  TestKey() { crypto_sign_keypair(publicKey.data(), secret.data()); }
  net::LoginSignature sign(const net::LoginChallenge& challenge, const std::string& user) const {
    const net::Bytes statement = net::keyLoginStatement(challenge, "", user, publicKey);
    net::LoginSignature s{};
    crypto_sign_detached(s.data(), nullptr, statement.data(), statement.size(), secret.data());
    return s;
  }
  net::LoginPublicKey publicKey{};
  std::array<std::uint8_t, 64> secret{};
};

}  // namespace dm::host::test

#endif
