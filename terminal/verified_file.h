// Reading a cached client file so that what is checked is what is used: the
// bytes are read once, into memory, through a descriptor that refuses a
// symbolic link and anything but a regular file, and are handed out only when
// they are the signed ones.
#ifndef DM_TERMINAL_VERIFIED_FILE_H
#define DM_TERMINAL_VERIFIED_FILE_H

#include <optional>
#include <string>

#include "net/manifest.h"

namespace dm::term {

// The whole of `path` when it is a regular file (not reached through a symbolic
// link) of the signed size whose bytes hash to the signed SHA-256; nothing and
// `error` (one line) otherwise. No more than the signed size is ever read.
std::optional<net::Bytes> readVerifiedFile(const std::string& path, const net::ManifestEntry& signedAs,
                                           std::string& error);

// True when `path` is there but no regular file: a symbolic link, a folder, a
// pipe. Such an entry never counts as a cached copy and is replaced.
bool isUnusableEntry(const std::string& path);

}  // namespace dm::term

#endif
