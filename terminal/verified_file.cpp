#include "terminal/verified_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "net/sha256.h"

namespace dm::term {

namespace {

std::string mismatch(const std::string& path) {
  return "bad file: " + std::filesystem::path(path).filename().string() +
         " does not match the signed manifest: refused";
}

// Reads `size` bytes and no more: the signed size bounds what a planted file costs.
std::optional<net::Bytes> readRegularFile(const std::string& path, std::uint32_t size, std::string& error) {
  // O_NONBLOCK: a pipe planted under the name must not hang the terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "cannot use " + path + ": not a regular file";
    return std::nullopt;
  }
  if (st.st_size != static_cast<off_t>(size)) {
    ::close(fd);
    error = mismatch(path);
    return std::nullopt;
  }
  net::Bytes bytes(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::optional<net::Bytes> readVerifiedFile(const std::string& path, const net::ManifestEntry& signedAs,
                                           std::string& error) {
  auto bytes = readRegularFile(path, signedAs.size, error);
  if (!bytes) return std::nullopt;
  if (net::sha256Of(*bytes) != signedAs.sha256) {
    error = mismatch(path);
    return std::nullopt;
  }
  return bytes;
}

bool isUnusableEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace dm::term
