/*
 * Keeps an Ed25519 key pair in a file and signs statements with it. Loading checks what the path
 * names before opening it, then reads the secret half and recomputes the public half from it, so
 * the file stores no separate public key. Creating writes a complete temporary file first and
 * links it into place, so the final path never shows a half-written key. When something already
 * stands at the path, creation turns into loading, with the same refusals.
 */
#include "terminal/login_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "net/sha256.h"
#include "platform/settings/folders.h"

namespace dm::term {

namespace {

// Keeps only the nine permission bits, so a regular file of mode 0644 gives "644".
std::string modeText(mode_t mode) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03o", static_cast<unsigned>(mode & 0777));
  return buf;
}

// One line when the file at `path` may not hold a key; its descriptor otherwise.
int openTrusted(const std::string& path, std::string& error) {
  struct stat st {};
  // lstat describes the link itself; stat would follow it and hide it from the next check.
  if (::lstat(path.c_str(), &st) != 0) {
    error = "no login key in " + path;
    return -1;
  }
  if (S_ISLNK(st.st_mode)) {
    error = "the login key " + path + " is a symbolic link: refused (keep the key itself there, mode 600)";
    return -1;
  }
  if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    error = "the login key " + path + " is not a file of your own: refused";
    return -1;
  }
  // One group or other bit is enough to refuse: 0640 & 077 is 040, while 0600 gives 0.
  if (st.st_mode & 077) {
    error = "the login key " + path + " can be read by others (mode " + modeText(st.st_mode) +
            "): refused; delete it to make a new one (and log in with the password once)";
    return -1;
  }
  // O_NOFOLLOW makes the open fail if a link has taken the file's place since the lstat.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) error = "cannot read the login key " + path + ": " + std::strerror(errno);
  return fd;
}

}  // namespace

// Copies hold the secret too, and each one clears its own here.
LoginKey::~LoginKey() { sodium_memzero(secret_.data(), secret_.size()); }

std::optional<LoginKey> LoginKey::load(const std::string& path, std::string& error) {
  int fd = openTrusted(path, error);
  if (fd < 0) return std::nullopt;
  LoginKey key;
  std::uint8_t extra = 0;
  ssize_t n = ::read(fd, key.secret_.data(), key.secret_.size());
  // The extra read must find the end of the file, so 63 and 65 bytes both count as damaged.
  bool whole = n == static_cast<ssize_t>(key.secret_.size()) && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  net::initSodium();
  std::array<std::uint8_t, 64> again{};
  // The secret key carries its public half; both must come from its seed.
  if (whole) crypto_sign_seed_keypair(key.publicKey_.data(), again.data(), key.secret_.data());
  const bool consistent = whole && sodium_memcmp(again.data(), key.secret_.data(), again.size()) == 0;
  sodium_memzero(again.data(), again.size());
  if (!consistent) {
    error = "the login key " + path + " is damaged: delete it to make a new one (and log in with the password once)";
    return std::nullopt;
  }
  return key;
}

std::optional<LoginKey> LoginKey::loadOrCreate(const std::string& path, std::string& error) {
  struct stat st {};
  // Whatever is already there goes to load, so a refused or damaged key is reported and not
  // overwritten.
  if (::lstat(path.c_str(), &st) == 0) return load(path, error);
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  std::filesystem::create_directories(folder, ec);
  LoginKey key;
  net::initSodium();
  crypto_sign_keypair(key.publicKey_.data(), key.secret_.data());
  const std::string temp = path + ".new." + std::to_string(::getpid());
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 &&
            ::write(fd, key.secret_.data(), key.secret_.size()) == static_cast<ssize_t>(key.secret_.size()) &&
            ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  // A link, not a rename: two terminals making a key at once keep the first.
  ok = ok && ::link(temp.c_str(), path.c_str()) == 0;
  // The unlink below may change errno, so the reason is saved first.
  const int why = errno;
  ::unlink(temp.c_str());
  // Another terminal linked its key first: the pair made here is dropped and the stored one used.
  if (!ok && why == EEXIST) return load(path, error);
  if (!ok) {
    error = "cannot keep a login key in " + path + ": " + std::strerror(why);
    return std::nullopt;
  }
  return key;
}

net::LoginSignature LoginKey::sign(const net::Bytes& statement) const {
  net::LoginSignature signature{};
  // The length pointer may be null because a detached Ed25519 signature has a fixed size.
  crypto_sign_detached(signature.data(), nullptr, statement.data(), statement.size(), secret_.data());
  return signature;
}

std::string defaultLoginKeyPath() { return cfg::xdgDataHome() + "/drawmaster/login.key"; }

}  // namespace dm::term
