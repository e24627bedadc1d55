#include "host/client_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "net/sha256.h"

namespace dm::host {

namespace {

std::optional<net::Bytes> readWhole(int fd, std::size_t size) {
  net::Bytes bytes(size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

ClientFiles::Identity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace

// A known file costs one stat() per look-up; only a new identity opens and reads it.
std::optional<ClientFile> ClientFiles::ofPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) return std::nullopt;
  if (auto it = known_.find(path); it != known_.end() && it->second.identity == identityOf(st)) {
    return it->second.file;
  }
  int fd = net::openRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::optional<net::Bytes> bytes;
  // The identity of what is read, not of what stat() saw: the file may have been replaced in between.
  if (::fstat(fd, &st) == 0 && st.st_size <= 0x7FFFFFFF) bytes = readWhole(fd, static_cast<std::size_t>(st.st_size));
  ::close(fd);
  if (!bytes) return std::nullopt;
  ClientFile file{std::make_shared<const net::Bytes>(std::move(*bytes)), {}};
  file.sha256 = net::sha256Of(*file.bytes);
  known_[path] = Known{identityOf(st), file};
  return file;
}

}  // namespace dm::host
