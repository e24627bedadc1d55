// Sends the client files of one game start as FileBegin, FileChunk..., FileEnd
// per file. Every file is opened before the first frame, so a missing one is
// known before the terminal sees any part of the delivery.
#ifndef DM_HOST_DELIVERY_H
#define DM_HOST_DELIVERY_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_hashes.h"
#include "net/messages.h"

namespace dm::host {

class FileDelivery {
 public:
  // Opens each named file in `folder` and takes its hash from `hashes`.
  // Nothing and `problem` set (one line naming the file) when a name is not a
  // client file name or a file is missing.
  static std::unique_ptr<FileDelivery> open(const std::string& folder, const std::vector<std::string>& names,
                                            FileHashes& hashes, std::string& problem);
  ~FileDelivery();
  FileDelivery(const FileDelivery&) = delete;
  FileDelivery& operator=(const FileDelivery&) = delete;

  std::uint16_t fileCount() const { return static_cast<std::uint16_t>(files_.size()); }
  // The next frame of the delivery, serialised (a file's bytes are read straight
  // into their frame); nothing when it is complete, or when a file could not be
  // read to its end (then `problem` is set).
  std::optional<net::Bytes> nextFrame(std::string& problem);

 private:
  FileDelivery() = default;
  struct File {
    std::string name;
    int fd = -1;
    std::uint32_t size = 0;
    net::Sha256 sha256{};
  };
  std::vector<File> files_;
  std::size_t current_ = 0;
  bool begun_ = false;  // FileBegin of the current file sent
  std::uint32_t sent_ = 0;
};

}  // namespace dm::host

#endif
