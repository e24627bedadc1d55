#include "host/result_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/log.h"

namespace dm::host {

namespace {

constexpr char kHeader[] = "DMRJNL1\n";
constexpr std::size_t kHeaderSize = sizeof kHeader - 1;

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

void syncFolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The length of the records at the start of `bytes` that decode whole.
std::size_t wholeLength(const net::Bytes& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ReadRecord r = decodeResultRecord(net::ByteView(bytes).subspan(at));
    if (r.status != RecordRead::Whole) break;
    at += r.used;
  }
  return at;
}

}  // namespace

std::unique_ptr<ResultJournal> ResultJournal::open(const std::string& path, Create create, std::string& error) {
  int flags = O_RDWR | O_APPEND | O_CLOEXEC | (create == Create::IfMissing ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) {
    error = errno == ENOENT ? "no results journal " + path + " (no game has ended on this host yet)"
                            : "cannot open the results journal " + path + ": " + lastError();
    return nullptr;
  }
  std::unique_ptr<ResultJournal> journal(new ResultJournal(fd, path));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    return nullptr;
  }
  if (st.st_size == 0) {
    if (!writeAll(fd, reinterpret_cast<const std::uint8_t*>(kHeader), kHeaderSize) || ::fdatasync(fd) != 0) {
      error = "cannot start the results journal " + path + ": " + lastError();
      return nullptr;
    }
    syncFolderOf(path);
    return journal;
  }
  char header[kHeaderSize] = {};
  if (::pread(fd, header, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize) ||
      std::memcmp(header, kHeader, kHeaderSize) != 0) {
    error = path + " is not a results journal (its first bytes are not '" + std::string(kHeader, kHeaderSize - 1) +
            "'): move it away or pass another --data";
    return nullptr;
  }
  return journal;
}

ResultJournal::~ResultJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool ResultJournal::readFrom(std::size_t from, net::Bytes& bytes, std::string& error) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = "cannot read the results journal " + path_ + ": " + lastError();
    return false;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  bytes.resize(size > from ? size - from : 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the results journal " + path_ + ": " + lastError();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

// A crash in the middle of an append leaves part of a record at the end; the
// records appended after it would never be read, so it goes first. Only what
// was added since the last check (by other host processes) is read again.
bool ResultJournal::cutTornTail(std::string& error) {
  std::size_t from = std::max(checkedEnd_, kHeaderSize);
  net::Bytes bytes;
  if (!readFrom(from, bytes, error)) return false;
  std::size_t whole = wholeLength(bytes);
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
  if (!cutTornTail(error)) return false;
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
  return true;
}

bool ResultJournal::read(const std::function<void(const ResultRecord&)>& visit, std::string& error) {
  net::Bytes bytes;
  if (!readFrom(kHeaderSize, bytes, error)) return false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    ReadRecord r = decodeResultRecord(net::ByteView(bytes).subspan(at));
    if (r.status != RecordRead::Whole) break;
    visit(r.record);
    at += r.used;
  }
  return true;
}

}  // namespace dm::host
