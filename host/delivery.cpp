/*
 * Turns a list of client files into a sequence of frames, pulled one at a time. open collects all
 * the files or fails as a whole; nextFrame then walks them in the order named, keeping its place
 * in current_, begun_ and sent_.
 */
#include "host/delivery.h"

#include <algorithm>

#include "net/manifest.h"

namespace dm::host {

std::unique_ptr<FileDelivery> FileDelivery::open(const std::string& folder, const std::vector<std::string>& names,
                                                 ClientFiles& files, std::string& problem) {
  std::unique_ptr<FileDelivery> d(new FileDelivery());
  for (const auto& name : names) {
    if (!net::isBundleFileName(name)) {
      problem = "the game names '" + name + "', which is not a client file";
      return nullptr;
    }
    auto file = files.ofPath(folder + "/" + name);
    if (!file) {
      problem = "client file " + name + " is missing on the host";
      return nullptr;
    }
    d->files_.push_back({name, std::move(*file)});
  }
  return d;
}

// A file of two and a half chunks gives FileBegin, three FileChunks and FileEnd over five calls.
// An empty file goes from FileBegin straight to FileEnd, since sent_ equals its size at once.
std::optional<net::Bytes> FileDelivery::nextFrame() {
  if (current_ >= files_.size()) return std::nullopt;
  const File& f = files_[current_];
  const net::Bytes& bytes = *f.file.bytes;
  if (!begun_) {
    begun_ = true;
    sent_ = 0;
    return net::encodeFrame(net::FileBegin{f.name, static_cast<std::uint32_t>(bytes.size())});
  }
  if (sent_ == bytes.size()) {
    ++current_;
    begun_ = false;
    return net::encodeFrame(net::FileEnd{f.file.sha256});
  }
  const std::size_t n = std::min(net::kFileChunkSize, bytes.size() - sent_);
  net::Bytes frame;
  frame.reserve(net::kFrameHeaderSize + n);
  net::ByteWriter w(frame);
  // The header is written by hand, so the payload is copied straight from the kept file into the
  // frame.
  w.u8(static_cast<std::uint8_t>(net::FrameKind::FileChunk));
  w.u32(static_cast<std::uint32_t>(n));
  const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(sent_);
  frame.insert(frame.end(), from, from + static_cast<std::ptrdiff_t>(n));
  sent_ += n;
  return frame;
}

}  // namespace dm::host
