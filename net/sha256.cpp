/*
 * Hashes bytes or a whole file through an OpenSSL digest context that the hasher owns. The context
 * is initialised at construction and again by each finish(), so update() can directly follow
 * either. A file is opened through openRegularFile, then fed to the hasher in pieces of up to 64
 * KiB.
 */
#include "net/sha256.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dm::net {

void initSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

Sha256Hasher::Sha256Hasher() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("OpenSSL cannot compute SHA-256");
  }
}

Sha256Hasher::~Sha256Hasher() { EVP_MD_CTX_free(ctx_); }

Sha256Hasher::Sha256Hasher(Sha256Hasher&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256Hasher& Sha256Hasher::operator=(Sha256Hasher&& other) noexcept {
  // The old context passes to other, whose destructor frees it.
  std::swap(ctx_, other.ctx_);
  return *this;
}

void Sha256Hasher::update(ByteView bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }

Sha256 Sha256Hasher::finish() {
  Sha256 out{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_, out.data(), &n);
  EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
  return out;
}

Sha256 sha256Of(ByteView bytes) {
  Sha256Hasher h;
  h.update(bytes);
  return h.finish();
}

int openRegularFile(const std::string& path) {
  // O_NONBLOCK lets open() return at once on a pipe without a writer; the flag is cleared once
  // fstat() has confirmed a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<Sha256> sha256OfFile(const std::string& path) {
  int fd = openRegularFile(path);
  if (fd < 0) return std::nullopt;
  Sha256Hasher h;
  std::vector<std::uint8_t> buffer(64 * 1024);
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) h.update({buffer.data(), static_cast<std::size_t>(n)});
  ::close(fd);
  // Zero from read() is the end of the file; a negative result discards the partial digest.
  if (n < 0) return std::nullopt;
  return h.finish();
}

}  // namespace dm::net
