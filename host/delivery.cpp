#include "host/delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "net/manifest.h"
#include "net/sha256.h"

namespace dm::host {

std::unique_ptr<FileDelivery> FileDelivery::open(const std::string& folder, const std::vector<std::string>& names,
                                                 FileHashes& hashes, std::string& problem) {
  std::unique_ptr<FileDelivery> d(new FileDelivery());
  for (const auto& name : names) {
    if (!net::isBundleFileName(name)) {
      problem = "the game names '" + name + "', which is not a client file";
      return nullptr;
    }
    std::string path = folder + "/" + name;
    int fd = net::openRegularFile(path);
    struct stat st {};
    std::optional<net::Sha256> hash;
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size > 0x7FFFFFFF || !(hash = hashes.ofDescriptor(fd))) {
      if (fd >= 0) ::close(fd);
      problem = "client file " + name + " is missing on the host";
      return nullptr;
    }
    d->files_.push_back({name, fd, static_cast<std::uint32_t>(st.st_size), *hash});
  }
  return d;
}

FileDelivery::~FileDelivery() {
  for (auto& f : files_) {
    if (f.fd >= 0) ::close(f.fd);
  }
}

std::optional<net::Bytes> FileDelivery::nextFrame(std::string& problem) {
  if (current_ >= files_.size()) return std::nullopt;
  File& f = files_[current_];
  if (!begun_) {
    begun_ = true;
    sent_ = 0;
    return net::encodeFrame(net::FileBegin{f.name, f.size});
  }
  if (sent_ == f.size) {
    ::close(f.fd);
    f.fd = -1;
    ++current_;
    begun_ = false;
    return net::encodeFrame(net::FileEnd{f.sha256});
  }
  std::size_t want = std::min<std::size_t>(net::kFileChunkSize, f.size - sent_);
  net::Bytes frame(net::kFrameHeaderSize + want);
  ssize_t n = ::read(f.fd, frame.data() + net::kFrameHeaderSize, want);
  if (n <= 0) {
    problem = "client file " + f.name + " could not be read to its end";
    current_ = files_.size();
    return std::nullopt;
  }
  frame.resize(net::kFrameHeaderSize + static_cast<std::size_t>(n));
  net::Bytes header;
  net::ByteWriter w(header);
  w.u8(static_cast<std::uint8_t>(net::FrameKind::FileChunk));
  w.u32(static_cast<std::uint32_t>(n));
  std::copy(header.begin(), header.end(), frame.begin());
  sent_ += static_cast<std::uint32_t>(n);
  return frame;
}

}  // namespace dm::host
