/*
 * Reads and creates the file that holds an Ed25519 signing key as hex text. Only the secret key is
 * stored; the public key is derived again at each load. An existing path goes through the same
 * checks as a plain load, so a malformed file ends in an error and is not replaced by a new key.
 */
#include "tools/sign/signing_key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>
#include <fstream>

#include "net/sha256.h"

namespace dm::net {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<SigningKeyPair> loadSigningKey(const std::filesystem::path& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "no signing key at " + path.string();
    return std::nullopt;
  }
  // Any permission bit for group or others is refused: 0640 fails, 0600 and 0400 pass.
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    error = "the signing key " + path.string() + " is readable by others: chmod 600 it";
    return std::nullopt;
  }
  std::ifstream in(path);
  std::string hex;
  std::getline(in, hex);
  SigningKeyPair k;
  // getline has dropped the newline, so 64 bytes must give exactly 128 characters. A file that
  // cannot be opened leaves the line empty and ends here too.
  if (hex.size() != k.secretKey.size() * 2) {
    error = "the signing key " + path.string() + " is not 128 hex digits";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < k.secretKey.size(); ++i) {
    int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      error = "the signing key " + path.string() + " is not 128 hex digits";
      return std::nullopt;
    }
    // The high digit comes first: "a3" gives 10 << 4 | 3 = 163.
    k.secretKey[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  initSodium();
  // libsodium's 64-byte secret key carries the public key in its second half, so this needs no
  // other input.
  crypto_sign_ed25519_sk_to_pk(k.publicKey.data(), k.secretKey.data());
  // Unlike a plain fill, sodium_memzero is not optimised away before the string dies.
  sodium_memzero(hex.data(), hex.size());
  return k;
}

std::optional<SigningKeyPair> loadOrCreateSigningKey(const std::filesystem::path& path, std::string& error) {
  if (std::filesystem::exists(path)) return loadSigningKey(path, error);
  std::filesystem::create_directories(path.parent_path());
  SigningKeyPair k = makeSigningKeyPair();
  std::string text = toHex(k.secretKey) + "\n";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close() stands first, so the descriptor is released even when the write fell short.
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  sodium_memzero(text.data(), text.size());
  if (!ok) {
    ::unlink(path.c_str());
    error = "cannot write the signing key " + path.string();
    return std::nullopt;
  }
  return k;
}

}  // namespace dm::net
