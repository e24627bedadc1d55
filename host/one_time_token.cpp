/*
 * Loads a login token from a file and lets it be redeemed once. fromFile() opens and checks the
 * file, reads it, unlinks it, and keeps the handle and the token's digest; redeem() hashes the
 * offered secret and compares digests.
 */
#include "host/one_time_token.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/account_name.h"
#include "net/sha256.h"

namespace dm::host {

namespace {

constexpr std::size_t kMinTokenLength = 32;
constexpr std::size_t kMaxTokenFile = 4096;

net::Sha256 digestOf(const std::string& s) {
  return net::sha256Of(net::ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

}  // namespace

std::optional<OneTimeToken> OneTimeToken::fromFile(const std::string& path, std::string& error) {
  // O_NOFOLLOW refuses a symbolic link as the last path component; O_NONBLOCK keeps a FIFO from
  // stalling the open before its type is checked.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the token file " + path;
    return std::nullopt;
  }
  struct stat st {};
  std::string text(kMaxTokenFile, '\0');
  ssize_t n = -1;
  // fstat looks at the open descriptor, so the file checked is the file read. Mode 640 & 077
  // leaves 040 and is refused.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
    n = ::read(fd, text.data(), text.size());
  } else {
    error = "the token file " + path + " must be a regular file of this user with mode 600";
  }
  ::close(fd);
  ::unlink(path.c_str());
  // n is still -1 when the checks above refused the file, and their message is kept.
  if (n < 0) {
    if (error.empty()) error = "cannot read the token file " + path;
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(n));
  auto firstEnd = text.find('\n');
  std::string token = text.substr(0, firstEnd);
  std::string rest = firstEnd == std::string::npos ? "" : text.substr(firstEnd + 1);
  std::string handle = rest.substr(0, rest.find('\n'));
  OneTimeToken t;
  t.handle_ = handle;
  t.digest_ = digestOf(token);
  sodium_memzero(text.data(), text.size());
  sodium_memzero(token.data(), token.size());
  // Tested after the wipe, so an early return leaves no token in these two buffers.
  if (firstEnd == std::string::npos || t.handle_.empty()) {
    error = "the token file " + path + " needs the token on line 1 and the handle on line 2";
    return std::nullopt;
  }
  if (auto problem = accountNameProblem(t.handle_)) {
    error = "the token file's handle is not usable: " + *problem;
    return std::nullopt;
  }
  // The token starts at 0, so firstEnd is its length, still known after the wipe.
  if (firstEnd < kMinTokenLength) {
    error = "the token in " + path + " is shorter than " + std::to_string(kMinTokenLength) + " characters";
    return std::nullopt;
  }
  return t;
}

bool OneTimeToken::redeem(const std::string& handle, const std::string& secret) {
  if (spent_ || handle != handle_) return false;
  net::Sha256 d = digestOf(secret);
  // Takes the same time wherever the digests differ. A wrong secret does not spend the token.
  if (sodium_memcmp(d.data(), digest_.data(), d.size()) != 0) return false;
  spent_ = true;
  return true;
}

}  // namespace dm::host
