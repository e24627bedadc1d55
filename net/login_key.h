// Key logins: a terminal proves it holds the Ed25519 key it registered for an
// account by signing a statement that names the host's fresh challenge for
// this link, the host's identity as the terminal sees it (its pinned TLS
// fingerprint; empty on a plain loopback link), the account and the key. A
// signature answers one challenge on one link only: the host forgets the
// challenge at the first answer.
#ifndef DM_NET_LOGIN_KEY_H
#define DM_NET_LOGIN_KEY_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/wire.h"

namespace dm::net {

using LoginPublicKey = std::array<std::uint8_t, 32>;
using LoginSignature = std::array<std::uint8_t, 64>;
using LoginChallenge = std::array<std::uint8_t, 32>;

// "SHA256:" and the SHA-256 of the key in hexadecimal, as TLS fingerprints read.
std::string loginKeyFingerprint(const LoginPublicKey& key);

// 32 bytes from the system's random source.
LoginChallenge freshLoginChallenge();

// The bytes a key login signs.
Bytes keyLoginStatement(const LoginChallenge& challenge, std::string_view hostIdentity, std::string_view user,
                        const LoginPublicKey& key);

bool keyLoginSignatureValid(const LoginSignature& signature, const Bytes& statement, const LoginPublicKey& key);

}  // namespace dm::net

#endif
