/*
 * Makes the challenge, the statement and the signature check behind a key login. Signer and
 * checker have to build the statement from the same values in the same order, since one differing
 * byte makes the signature invalid.
 */
#include "net/login_key.h"

#include <sodium.h>

#include "net/sha256.h"

namespace dm::net {

namespace {

// Names the purpose, so a signature made for anything else never passes here.
constexpr std::string_view kStatementContext = "drawmaster key login 1";

}  // namespace

std::string loginKeyFingerprint(const LoginPublicKey& key) { return "SHA256:" + toHex(sha256Of(key)); }

LoginChallenge freshLoginChallenge() {
  // libsodium has to be initialised before its random source is used.
  initSodium();
  LoginChallenge c;
  randombytes_buf(c.data(), c.size());
  return c;
}

Bytes keyLoginStatement(const LoginChallenge& challenge, std::string_view hostIdentity, std::string_view user,
                        const LoginPublicKey& key) {
  Bytes out;
  ByteWriter w(out);
  w.text(kStatementContext);
  w.raw(challenge);
  w.text(hostIdentity);
  w.text(user);
  w.raw(key);
  return out;
}

bool keyLoginSignatureValid(const LoginSignature& signature, const Bytes& statement, const LoginPublicKey& key) {
  initSodium();
  // libsodium answers 0 for a valid signature, -1 otherwise.
  return crypto_sign_verify_detached(signature.data(), statement.data(), statement.size(), key.data()) == 0;
}

}  // namespace dm::net
