/*
 * Reads cached files against their signed size and hash, and handles delivered files as lists of
 * pieces. A read checks type and size on the open descriptor, loads the bytes once, then hashes
 * that same buffer, so a later change on disk cannot alter what the caller gets. The piece
 * functions hash, join or write the list in order, as if it were one run of bytes.
 */
#include "terminal/verified_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "net/sha256.h"

namespace dm::term {

namespace {

std::string mismatch(const std::string& path) { return badFileLine(std::filesystem::path(path).filename().string()); }

// Reads `size` bytes and no more: the signed size bounds what a planted file costs.
std::optional<net::Bytes> readRegularFile(const std::string& path, std::uint32_t size, std::string& error) {
  // O_NONBLOCK: a pipe planted under the name must not hang the terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A symbolic link as the last part of the path also ends here, since O_NOFOLLOW makes open fail.
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the answer is about the very file that is read below.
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
    // The file shrank after the size check. The short result is returned and then fails the hash
    // comparison in readVerifiedFile().
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::size_t sizeOf(const FileBytes& pieces) {
  std::size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  return total;
}

net::Sha256 sha256Of(const FileBytes& pieces) {
  net::Sha256Hasher hasher;
  for (const auto& piece : pieces) hasher.update(piece);
  return hasher.finish();
}

net::Bytes joined(const FileBytes& pieces) {
  net::Bytes whole;
  whole.reserve(sizeOf(pieces));
  for (const auto& piece : pieces) whole.insert(whole.end(), piece.begin(), piece.end());
  return whole;
}

bool writePieces(int fd, const FileBytes& pieces) {
  std::vector<iovec> left;
  for (const auto& piece : pieces) {
    // Empty pieces are skipped because a writev of nothing returns 0, which counts as failure
    // below. A list without bytes thus succeeds with no call. The cast is needed as iovec has no
    // const form; writev only reads.
    if (!piece.empty()) left.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  while (first < left.size()) {
    // One writev call accepts at most IOV_MAX entries, so longer lists go out in batches.
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, left.data() + first, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto done = static_cast<std::size_t>(n);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    // A write may stop inside a piece. With pieces of 5 and 4 bytes and 7 written, the first is
    // dropped and the second resumes 2 bytes in, with 2 left.
    if (done > 0) {
      left[first].iov_base = static_cast<std::uint8_t*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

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

std::string badFileLine(const std::string& name) {
  return "bad file: " + name + " does not match the signed manifest: refused";
}

// Uses lstat so that a link is judged itself, not its target. A missing path gives false.
bool isUnusableEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace dm::term
