// Sends the client files of one game start as FileBegin, FileChunk..., FileEnd
// per file, from the bytes the host keeps in memory (ClientFiles). Every file
// is taken before the first frame, so a missing one is known before the
// terminal sees any part of the delivery.
#ifndef DM_HOST_DELIVERY_H
#define DM_HOST_DELIVERY_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/client_files.h"
#include "net/messages.h"

namespace dm::host {

class FileDelivery {
 public:
  // Takes each named file of `folder` from `files`. Nothing and `problem` set
  // (one line naming the file) when a name is not a client file name or a file
  // is missing.
  static std::unique_ptr<FileDelivery> open(const std::string& folder, const std::vector<std::string>& names,
                                            ClientFiles& files, std::string& problem);

  std::uint16_t fileCount() const { return static_cast<std::uint16_t>(files_.size()); }
  // The next frame of the delivery, serialised; nothing when it is complete.
  std::optional<net::Bytes> nextFrame();

 private:
  FileDelivery() = default;
  struct File {
    std::string name;
    ClientFile file;
  };
  std::vector<File> files_;
  std::size_t current_ = 0;
  bool begun_ = false;  // FileBegin of the current file sent
  std::size_t sent_ = 0;
};

}  // namespace dm::host

#endif
