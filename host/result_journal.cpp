#include "host/result_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/top_ten_lock.h"
#include "common/top_ten_table.h"
#include "host/fault_point.h"
#include "host/log.h"
#include "host/top_ten_fold.h"

namespace dm::host {

namespace {

constexpr char kHeader[] = "DMRJNL1\n";
constexpr std::size_t kHeaderSize = sizeof kHeader - 1;
constexpr std::size_t kSegmentDigits = 6;

std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncFolderOf(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The journal's appends take the top-ten lock, whose file lies beside it.
std::string tablePathBeside(const std::string& path) { return folderOf(path) + "/" + kTopTenFileName; }

std::string nextPathOf(const std::string& path) { return path + ".next"; }

std::string segmentPath(const std::string& path, unsigned number) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%0*u", static_cast<int>(kSegmentDigits), number);
  return path + suffix;
}

// The number of "results.journal.000042", or 0 when `name` is no segment of `journal`.
unsigned segmentNumber(const std::string& name, const std::string& journal) {
  if (name.size() < journal.size() + 1 + kSegmentDigits || name.compare(0, journal.size(), journal) != 0 ||
      name[journal.size()] != '.') {
    return 0;
  }
  const std::string digits = name.substr(journal.size() + 1);
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return static_cast<unsigned>(std::stoul(digits));
}

// Visits the records at the start of `bytes` that decode whole (when `visit`
// is set); the length of those records.
std::size_t visitWhole(const net::Bytes& bytes, const std::function<void(const ResultRecord&)>& visit) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ReadRecord r = decodeResultRecord(net::ByteView(bytes).subspan(at));
    if (r.status != RecordRead::Whole) break;
    if (visit) visit(r.record);
    at += r.used;
  }
  return at;
}

bool readAll(int fd, std::size_t from, net::Bytes& bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  std::size_t size = static_cast<std::size_t>(st.st_size);
  bytes.resize(size > from ? size - from : 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

bool hasHeader(int fd) {
  char header[kHeaderSize] = {};
  return ::pread(fd, header, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize) &&
         std::memcmp(header, kHeader, kHeaderSize) == 0;
}

// Opens the journal at `path`; a new one gets its header. -1 and `error` set otherwise.
int openJournalFile(const std::string& path, ResultJournal::Create create, std::string& error) {
  int flags = O_RDWR | O_APPEND | O_CLOEXEC | (create == ResultJournal::Create::IfMissing ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) {
    error = errno == ENOENT ? "no results journal " + path + " (no game has ended on this host yet)"
                            : "cannot open the results journal " + path + ": " + lastError();
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
  } else if (st.st_size == 0) {
    if (writeAll(fd, reinterpret_cast<const std::uint8_t*>(kHeader), kHeaderSize) && ::fdatasync(fd) == 0) {
      syncFolderOf(path);
      return fd;
    }
    error = "cannot start the results journal " + path + ": " + lastError();
  } else if (hasHeader(fd)) {
    return fd;
  } else {
    error = path + " is not a results journal (its first bytes are not '" + std::string(kHeader, kHeaderSize - 1) +
            "'): move it away or pass another --data";
  }
  ::close(fd);
  return -1;
}

// A host stopped in the middle of starting a new journal left the next one
// ready beside it: once the journal has become a segment the next one takes its
// place; while the journal is still there the next one was never used.
bool finishRotation(const std::string& path, std::string& error) {
  const std::string next = nextPathOf(path);
  if (!exists(next)) return true;
  if (exists(path)) {
    ::unlink(next.c_str());
    logLine("results journal: removed " + next + ", a new journal a stopped host had not begun");
  } else if (::rename(next.c_str(), path.c_str()) == 0) {
    logLine("results journal: " + path + " begun from " + next + ", which a stopped host had readied");
  } else {
    error = "cannot begin the results journal " + path + " from " + next + ": " + lastError();
    return false;
  }
  syncFolderOf(path);
  return true;
}

}  // namespace

std::unique_ptr<ResultJournal> ResultJournal::open(const std::string& path, Create create, std::string& error) {
  const TopTenFileLock lock(tablePathBeside(path));
  if (!finishRotation(path, error)) return nullptr;
  int fd = openJournalFile(path, create, error);
  if (fd < 0) return nullptr;
  return std::unique_ptr<ResultJournal>(new ResultJournal(fd, path));
}

ResultJournal::~ResultJournal() {
  if (fd_ >= 0) ::close(fd_);
}

// Another host process on the folder may have made the file this one has open
// a segment since: the records go on in the journal that followed it.
bool ResultJournal::settle(std::string& error) {
  if (!finishRotation(path_, error)) return false;
  struct stat mine {
  }, named{};
  if (::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
      mine.st_dev == named.st_dev) {
    return true;
  }
  int fd = openJournalFile(path_, Create::IfMissing, error);
  if (fd < 0) return false;
  ::close(fd_);
  fd_ = fd;
  checkedEnd_ = 0;
  return true;
}

bool ResultJournal::readFrom(std::size_t from, net::Bytes& bytes, std::string& error) {
  if (readAll(fd_, from, bytes)) return true;
  error = "cannot read the results journal " + path_ + ": " + lastError();
  return false;
}

// A crash in the middle of an append leaves part of a record at the end; the
// records appended after it would never be read, so it goes first. Only what
// was added since the last check (by other host processes) is read again.
bool ResultJournal::cutTornTail(std::string& error) {
  std::size_t from = std::max(checkedEnd_, kHeaderSize);
  net::Bytes bytes;
  if (!readFrom(from, bytes, error)) return false;
  std::size_t whole = visitWhole(bytes, nullptr);
  checkedEnd_ = from + whole;
  if (whole == bytes.size()) return true;
  logLine("results journal: " + std::to_string(bytes.size() - whole) +
          " bytes of a record cut short at its end are dropped");
  if (::ftruncate(fd_, static_cast<off_t>(checkedEnd_)) != 0) {
    error = "cannot cut the torn end of " + path_ + ": " + lastError();
    return false;
  }
  return true;
}

bool ResultJournal::append(const std::vector<ResultRecord>& batch, std::string& error) {
  if (!settle(error) || !cutTornTail(error)) return false;
  net::Bytes out;
  for (const ResultRecord& r : batch) {
    net::Bytes one = encodeResultRecord(r);
    out.insert(out.end(), one.begin(), one.end());
  }
  if (!writeAll(fd_, out.data(), out.size()) || ::fdatasync(fd_) != 0) {
    error = "cannot append to the results journal " + path_ + ": " + lastError();
    checkedEnd_ = 0;
    return false;
  }
  checkedEnd_ += out.size();
  if (checkedEnd_ < segmentBytes_) return true;
  // The batch is durable whatever happens now; a journal that cannot be closed
  // as a segment just grows on, and the next append tries again.
  std::string why;
  if (!rotate(why)) logLine("results journal: " + path_ + " stays as it is, as no segment can be made of it: " + why);
  return true;
}

std::vector<std::string> ResultJournal::segments() const {
  std::vector<std::pair<unsigned, std::string>> found;
  const std::string folder = folderOf(path_);
  const std::string journal = nameOf(path_);
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (unsigned n = segmentNumber(entry->d_name, journal)) found.emplace_back(n, folder + "/" + entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [n, p] : found) paths.push_back(std::move(p));
  return paths;
}

// The next journal, beside this one: the header and a base record of the
// table the results so far make, synced before it takes this one's place.
bool ResultJournal::startNext(const std::string& nextPath, std::string& error) {
  TTopTenTable table;
  if (!readLatest([&](const ResultRecord& r) { applyResult(table, r); }, error)) return false;
  net::Bytes bytes(kHeader, kHeader + kHeaderSize);
  net::Bytes base = encodeResultRecord(baseRecordOf(table));
  bytes.insert(bytes.end(), base.begin(), base.end());
  int fd = ::open(nextPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fdatasync(fd) == 0;
  if (!written) error = "cannot write " + nextPath + ": " + lastError();
  if (fd >= 0) ::close(fd);
  return written;
}

bool ResultJournal::rotate(std::string& error) {
  const std::vector<std::string> kept = segments();
  const unsigned number = kept.empty() ? 1 : segmentNumber(nameOf(kept.back()), nameOf(path_)) + 1;
  const std::string segment = segmentPath(path_, number);
  const std::string next = nextPathOf(path_);
  if (!startNext(next, error)) return false;
  if (::rename(path_.c_str(), segment.c_str()) != 0) {
    error = "cannot rename it to " + segment + ": " + lastError();
    ::unlink(next.c_str());
    return false;
  }
  dieHereIfAsked("mid-rotation");
  // Should this fail, the next open or append finishes the rotation.
  if (::rename(next.c_str(), path_.c_str()) != 0) {
    error = "cannot rename " + next + " to " + path_ + ": " + lastError();
    return false;
  }
  syncFolderOf(path_);
  logLine("results journal: " + path_ + " reached " + std::to_string(checkedEnd_) + " bytes (--journal-segment-size " +
              std::to_string(segmentBytes_) + "): kept as " + segment + "; a new journal starts from the table",
          {{"segment", segment}});
  return settle(error);
}

bool ResultJournal::read(const std::function<void(const ResultRecord&)>& visit, std::string& error) {
  if (!settle(error)) return false;
  for (const std::string& segment : segments()) {
    int fd = ::open(segment.c_str(), O_RDONLY | O_CLOEXEC);
    net::Bytes bytes;
    bool ok = fd >= 0 && hasHeader(fd) && readAll(fd, kHeaderSize, bytes);
    if (!ok) error = "cannot read the results journal segment " + segment + (fd < 0 ? ": " + lastError() : "");
    if (fd >= 0) ::close(fd);
    if (!ok) return false;
    visitWhole(bytes, visit);
  }
  return readLatest(visit, error);
}

bool ResultJournal::readLatest(const std::function<void(const ResultRecord&)>& visit, std::string& error) {
  net::Bytes bytes;
  if (!settle(error) || !readFrom(kHeaderSize, bytes, error)) return false;
  visitWhole(bytes, visit);
  return true;
}

}  // namespace dm::host
