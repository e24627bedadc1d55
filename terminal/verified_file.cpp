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

// A client file is a few hundred kilobytes; this only keeps a huge file
// planted in the cache from being read into memory.
constexpr off_t kLargestClientFile = 64 << 20;

std::optional<net::Bytes> readRegularFile(const std::string& path, std::string& error) {
  // O_NONBLOCK: a pipe planted under the name must not hang the terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestClientFile) {
    ::close(fd);
    error = "cannot use " + path + ": not a regular file of a client file's size";
    return std::nullopt;
  }
  net::Bytes bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (true) {
    if (done == bytes.size()) bytes.resize(done + 4096);  // the file may have grown since fstat
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (done > static_cast<std::size_t>(kLargestClientFile)) break;
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::optional<net::Bytes> readVerifiedFile(const std::string& path, const net::Sha256& expected, std::string& error) {
  auto bytes = readRegularFile(path, error);
  if (!bytes) return std::nullopt;
  if (net::sha256Of(*bytes) != expected) {
    error = "bad file: " + std::filesystem::path(path).filename().string() +
            " does not match the signed manifest: refused";
    return std::nullopt;
  }
  return bytes;
}

bool isUnusableEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace dm::term
