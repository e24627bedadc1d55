// The results journal: "results.journal" in the data folder, an 8-byte header
// and then records (result_record.h), only ever appended to. Each append of a
// batch ends with one fdatasync. A record cut short by a crash is the last one
// in the file; the next append (under the top-ten lock) cuts it off, and
// readers stop in front of it.
//
// Once the journal has grown past its segment size it is kept whole as a
// numbered segment ("results.journal.000001", then 000002, ...), and a new
// journal starts with a base record of the table the results so far make. No
// result is ever deleted: read() goes through every segment in order, then the
// journal; readLatest() only through the journal, which is all a fold needs.
// A crash in the middle of that leaves the next journal ready as
// "results.journal.next"; the next open or append finishes or undoes it.
//
// [top-ten lock] append() and read() run under the top-ten lock, whose file
// lies beside the journal; open() takes it itself.
#ifndef DM_HOST_RESULT_JOURNAL_H
#define DM_HOST_RESULT_JOURNAL_H

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/result_store.h"

namespace dm::host {

inline constexpr char kResultsJournalFile[] = "results.journal";
inline constexpr std::uint64_t kDefaultJournalSegmentBytes = 16 << 20;

class ResultJournal : public ResultStore {
 public:
  // Opens the journal, creating it when `create` and it is missing; nothing and
  // `error` set when it cannot be opened or is not a results journal.
  enum class Create { IfMissing, Never };
  static std::unique_ptr<ResultJournal> open(const std::string& path, Create create, std::string& error);
  ~ResultJournal() override;

  bool append(const std::vector<ResultRecord>& batch, std::string& error) override;
  bool read(const std::function<void(const ResultRecord&)>& visit, std::string& error) override;
  bool readLatest(const std::function<void(const ResultRecord&)>& visit, std::string& error) override;

  // The size past which an append closes the journal as a segment.
  void setSegmentBytes(std::uint64_t bytes) { segmentBytes_ = bytes; }
  // The segments kept so far, oldest first.
  std::vector<std::string> segments() const;

 private:
  ResultJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  bool settle(std::string& error);
  bool readFrom(std::size_t from, net::Bytes& bytes, std::string& error);
  bool cutTornTail(std::string& error);
  bool rotate(std::string& error);
  bool startNext(const std::string& nextPath, std::string& error);

  int fd_ = -1;
  std::string path_;
  std::size_t checkedEnd_ = 0;  // the file up to here holds whole records (0: not checked yet)
  std::uint64_t segmentBytes_ = kDefaultJournalSegmentBytes;
};

}  // namespace dm::host

#endif
