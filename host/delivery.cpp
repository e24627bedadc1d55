#include "host/delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/manifest.h"

namespace dm::host {

std::unique_ptr<Delivery> Delivery::open(const std::string& folder, const std::vector<std::string>& names,
                                         std::string& problem) {
  std::unique_ptr<Delivery> d(new Delivery());
  for (const auto& name : names) {
    if (!net::isBundleFileName(name)) {
      problem = "the game names '" + name + "', which is not a client file";
      return nullptr;
    }
    std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
      if (fd >= 0) ::close(fd);
      problem = "client file " + name + " is missing on the host";
      return nullptr;
    }
    d->files_.push_back({name, fd, static_cast<std::uint32_t>(st.st_size)});
  }
  return d;
}

Delivery::~Delivery() {
  for (auto& f : files_) {
    if (f.fd >= 0) ::close(f.fd);
  }
}

std::optional<net::Message> Delivery::next(std::string& problem) {
  if (current_ >= files_.size()) return std::nullopt;
  File& f = files_[current_];
  if (!begun_) {
    begun_ = true;
    sent_ = 0;
    return net::FileBegin{f.name, f.size};
  }
  if (sent_ == f.size) {
    ::close(f.fd);
    f.fd = -1;
    ++current_;
    begun_ = false;
    return net::FileEnd{hasher_.finish()};
  }
  std::size_t want = std::min<std::size_t>(net::kFileChunkSize, f.size - sent_);
  net::FileChunk chunk;
  chunk.data.resize(want);
  ssize_t n = ::read(f.fd, chunk.data.data(), want);
  if (n <= 0) {
    problem = "client file " + f.name + " could not be read to its end";
    current_ = files_.size();
    return std::nullopt;
  }
  chunk.data.resize(static_cast<std::size_t>(n));
  hasher_.update(chunk.data);
  sent_ += static_cast<std::uint32_t>(n);
  return chunk;
}

}  // namespace dm::host
