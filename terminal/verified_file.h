// Reading a cached client file so that what is checked is what is used: the
// bytes are read once, into memory, through a descriptor that refuses a
// symbolic link and anything but a regular file, and are handed out only when
// they are the signed ones.
#ifndef DM_TERMINAL_VERIFIED_FILE_H
#define DM_TERMINAL_VERIFIED_FILE_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/manifest.h"

namespace dm::term {

// A file's bytes in the pieces they arrived in: a delivered file is kept as its
// chunks came, never joined into one more copy.
using FileBytes = std::vector<net::Bytes>;
// Checked bytes by file name.
using VerifiedFiles = std::map<std::string, std::shared_ptr<const FileBytes>, std::less<>>;

std::size_t sizeOf(const FileBytes& pieces);
net::Sha256 sha256Of(const FileBytes& pieces);
// The pieces as one.
net::Bytes joined(const FileBytes& pieces);
// Writes every piece to `fd` in order (gathered, a few calls for the whole
// file); false and errno set when a write fails.
bool writePieces(int fd, const FileBytes& pieces);

// The whole of `path` when it is a regular file (not reached through a symbolic
// link) of the signed size whose bytes hash to the signed SHA-256; nothing and
// `error` (one line) otherwise. No more than the signed size is ever read.
std::optional<net::Bytes> readVerifiedFile(const std::string& path, const net::ManifestEntry& signedAs,
                                           std::string& error);

// "bad file: NAME does not match the signed manifest: refused"
std::string badFileLine(const std::string& name);

// True when `path` is there but no regular file: a symbolic link, a folder, a
// pipe. Such an entry never counts as a cached copy and is replaced.
bool isUnusableEntry(const std::string& path);

}  // namespace dm::term

#endif
