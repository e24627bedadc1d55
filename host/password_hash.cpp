/*
 * Turns a password into an Argon2id string and checks a password against such a string, with
 * libsodium doing the work. A HashCost matters only while hashing, where it is mapped to
 * libsodium's limits for operations and memory. Each function that calls libsodium runs
 * net::initSodium() first, so callers need no setup of their own.
 */
#include "host/password_hash.h"

#include <sodium.h>

#include "net/sha256.h"

namespace dm::host {

namespace {

void limitsOf(HashCost cost, unsigned long long& ops, std::size_t& mem) {
  switch (cost) {
    case HashCost::Minimal:
      ops = crypto_pwhash_OPSLIMIT_MIN;
      mem = crypto_pwhash_MEMLIMIT_MIN;
      return;
    case HashCost::Interactive:
      ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
      mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
      return;
    case HashCost::Moderate:
      ops = crypto_pwhash_OPSLIMIT_MODERATE;
      mem = crypto_pwhash_MEMLIMIT_MODERATE;
      return;
    case HashCost::Sensitive:
      ops = crypto_pwhash_OPSLIMIT_SENSITIVE;
      mem = crypto_pwhash_MEMLIMIT_SENSITIVE;
      return;
  }
}

}  // namespace

std::optional<std::string> hashPassword(const std::string& password, HashCost cost) {
  net::initSodium();
  unsigned long long ops = 0;
  std::size_t mem = 0;
  limitsOf(cost, ops, mem);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool verifyPassword(const std::string& hash, const std::string& password) {
  net::initSodium();
  // A real hash and its closing NUL fit in STRBYTES (128), so 127 characters go on to libsodium
  // and 128 are refused without hashing.
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& decoyHash() {
  // Made once, by the first caller, who also pays for that hash; later calls return the same
  // string.
  static const std::string hash = [] {
    unsigned char random[24];
    net::initSodium();
    randombytes_buf(random, sizeof random);
    return hashPassword(net::toHex(random), HashCost::Interactive).value_or("");
  }();
  return hash;
}

}  // namespace dm::host
