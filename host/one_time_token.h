// The one-time token of a private host (`drawmaster play`): the terminal writes
// it to a file only its user can read and names the file with --token-file;
// the host reads it once, deletes the file and keeps only a digest, so the
// token never appears on a command line or in the log.
//
// File: line 1 the token (at least 32 characters), line 2 the handle to log in as.
#ifndef DM_HOST_ONE_TIME_TOKEN_H
#define DM_HOST_ONE_TIME_TOKEN_H

#include <optional>
#include <string>

#include "net/messages.h"

namespace dm::host {

class OneTimeToken {
 public:
  // Reads and deletes the file. Refuses a file that is not a regular file of
  // this user with no access for group or others. Nothing and `error` on failure.
  static std::optional<OneTimeToken> fromFile(const std::string& path, std::string& error);

  const std::string& handle() const { return handle_; }
  // True once: for the token's handle and the token itself; spent afterwards.
  bool redeem(const std::string& handle, const std::string& secret);
  bool spent() const { return spent_; }

 private:
  std::string handle_;
  net::Sha256 digest_{};
  bool spent_ = false;
};

}  // namespace dm::host

#endif
