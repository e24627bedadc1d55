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

}  // namespace

std::optional<ClientFile> ClientFiles::ofPath(const std::string& path) {
  int fd = net::openRegularFile(path);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<net::Bytes> bytes;
  const bool described = ::fstat(fd, &st) == 0 && st.st_size <= 0x7FFFFFFF;
  const Identity id{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  if (auto it = known_.find(path); described && it != known_.end() && it->second.identity == id) {
    ::close(fd);
    return it->second.file;
  }
  if (described) bytes = readWhole(fd, static_cast<std::size_t>(st.st_size));
  ::close(fd);
  if (!bytes) return std::nullopt;
  ClientFile file{std::make_shared<const net::Bytes>(std::move(*bytes)), {}};
  file.sha256 = net::sha256Of(*file.bytes);
  known_[path] = {id, file};
  return file;
}

}  // namespace dm::host
