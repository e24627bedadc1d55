/*
 * Reads the fixed-size table file and replaces it whole through a temporary file in the same
 * directory. A replacement checks the target, then writes, syncs and closes the temporary file
 * before renaming it, and syncs the directory last; a reader therefore never meets a half-written
 * table. Calls between these steps let a test end the process there. Cleanup recognises leftovers
 * by the name prefix the replacement uses, so both take it from one helper.
 */
#include "common/top_ten_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace dm {
namespace {

std::optional<SaveStep> endAtStep;

void reached(SaveStep step) {
  // An empty endAtStep equals no step, so ordinary saves pass through. _exit runs no destructors
  // or exit handlers, which leaves the temporary file behind as a crash would.
  if (endAtStep == step) ::_exit(kSaveFaultExitStatus);
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    // A write may accept only part of the bytes: if 400 of 660 go out, the next pass writes the
    // remaining 260.
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Counts what a read-only attribute would forbid; absence is fine.
bool mayReplace(const std::string& path, mode_t& mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // There is no file to take permissions from; without this mode a new table would keep the 0600
    // that mkstemp gives.
    mode = 0644;
    return errno == ENOENT;
  }
  mode = st.st_mode & 07777;
  // The bits are tested here because rename needs write permission on the directory, not on the
  // file, and would replace a read-only one.
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0;
}

bool syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  reached(SaveStep::BeforeDirectorySync);
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// Temporary files are this and the six characters mkstemp adds.
std::string tempPrefixOf(const std::string& path) { return directoryOf(path) + "/." + baseNameOf(path) + "."; }

}  // namespace

TopTenLoad readTopTenFile(const std::string& path, TopTenBytes& buffer) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TopTenLoad::Missing : TopTenLoad::Unreadable;
  struct stat st;
  // Checking the open descriptor rather than the path ensures that the file tested is the one
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TopTenLoad::Unreadable;
  }
  std::size_t got = 0;
  TopTenLoad outcome = TopTenLoad::Loaded;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      outcome = TopTenLoad::Unreadable;
      break;
    }
    if (n == 0) {
      outcome = TopTenLoad::Short;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return outcome;
}

bool replaceTopTenFile(const std::string& path, const TopTenBytes& bytes) {
  mode_t mode;
  if (!mayReplace(path, mode)) return false;
  const std::string directory = directoryOf(path);
  // mkstemp gives every writer its own file, so two saves never write into one.
  std::string temp = tempPrefixOf(path) + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.data(), bytes.size());
  if (ok) reached(SaveStep::AfterWrite);
  ok = ok && ::fsync(fd) == 0;
  if (ok) reached(SaveStep::AfterFileSync);
  // close stands first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  reached(SaveStep::AfterRename);
  // The rename is only durable once the directory entry itself reaches the disk.
  return syncDirectory(directory);
}

int removeStaleTopTenTemps(const std::string& path) {
  const std::string prefix = tempPrefixOf(path);
  // A slash is always found, since directoryOf answers "." for a bare name: "TOPBOARD.DAT" gives
  // "./.TOPBOARD.DAT.".
  const auto slash = prefix.rfind('/');
  const std::string namePrefix = prefix.substr(slash + 1);
  DIR* folder = ::opendir(prefix.substr(0, slash).c_str());
  if (!folder) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    // The exact length matters as well as the prefix: ".TOPBOARD.DAT." has 14 characters, so only
    // names of 20 qualify.
    if (name.size() != namePrefix.size() + 6 || name.compare(0, namePrefix.size(), namePrefix) != 0) continue;
    removed += ::unlinkat(::dirfd(folder), name.c_str(), 0) == 0;
  }
  ::closedir(folder);
  return removed;
}

void endProcessAtSaveStepForTest(std::optional<SaveStep> step) { endAtStep = step; }

}  // namespace dm
