// The client files as the host serves them: each file read once into memory
// with its SHA-256, remembered per path and file identity (device, inode, size,
// modification time), so a long-running host reads and hashes each file once
// and every delivery sends from the same bytes. A file replaced or rewritten is
// read afresh and takes the place of the old bytes.
//
// [io-thread] Not locked.
#ifndef DM_HOST_CLIENT_FILES_H
#define DM_HOST_CLIENT_FILES_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "net/messages.h"

namespace dm::host {

struct ClientFile {
  std::shared_ptr<const net::Bytes> bytes;
  net::Sha256 sha256{};
};

class ClientFiles {
 public:
  // The file at `path` when it is a regular file that can be read whole;
  // nothing otherwise (a pipe in its place is refused without waiting).
  std::optional<ClientFile> ofPath(const std::string& path);

  using Identity = std::tuple<unsigned long, unsigned long, long, long, long>;

 private:
  struct Known {
    Identity identity;
    ClientFile file;
  };
  std::map<std::string, Known> known_;
};

}  // namespace dm::host

#endif
