// SHA-256 of the client files, remembered per file identity (device, inode,
// size, modification time), so a long-running host hashes each file once and
// not on every game start. A file replaced or rewritten is hashed afresh.
//
// [io-thread] Not locked.
#ifndef DM_HOST_FILE_HASHES_H
#define DM_HOST_FILE_HASHES_H

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "net/messages.h"

namespace dm::host {

class FileHashes {
 public:
  // The hash of the open file `fd` (read with pread; its offset is left alone).
  std::optional<net::Sha256> ofDescriptor(int fd);
  // The hash of the file at `path`; nothing when it cannot be read.
  std::optional<net::Sha256> ofPath(const std::string& path);

 private:
  using Identity = std::tuple<unsigned long, unsigned long, long, long, long>;
  std::map<Identity, net::Sha256> known_;
};

}  // namespace dm::host

#endif
