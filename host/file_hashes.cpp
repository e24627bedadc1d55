/*
 * Hashes regular files in 64 KiB pieces and keeps each result under the file's identity; ofPath
 * opens the file and leaves the rest to ofDescriptor.
 */
#include "host/file_hashes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "net/sha256.h"

namespace dm::host {

std::optional<net::Sha256> FileHashes::ofDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Taken before the content is read; a change to any of the five values makes a new key.
  Identity id{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  if (auto it = known_.find(id); it != known_.end()) return it->second;
  net::Sha256Hasher hasher;
  std::vector<std::uint8_t> buffer(64 * 1024);
  off_t at = 0;
  ssize_t n;
  while ((n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0) {
    hasher.update(net::ByteView(buffer.data(), static_cast<std::size_t>(n)));
    at += n;
  }
  // A read error leaves nothing in the map, so the next call tries again.
  if (n < 0) return std::nullopt;
  return known_[id] = hasher.finish();
}

std::optional<net::Sha256> FileHashes::ofPath(const std::string& path) {
  int fd = net::openRegularFile(path);
  if (fd < 0) return std::nullopt;
  auto hash = ofDescriptor(fd);
  ::close(fd);
  return hash;
}

}  // namespace dm::host
