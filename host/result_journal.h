// The results journal: "results.journal" in the data folder, an 8-byte header
// and then records (result_record.h), only ever appended to. Each append of a
// batch ends with one fdatasync. A record cut short by a crash is the last one
// in the file; the next append (under the top-ten lock) cuts it off, and
// readers stop in front of it.
#ifndef DM_HOST_RESULT_JOURNAL_H
#define DM_HOST_RESULT_JOURNAL_H

#include <memory>
#include <string>

#include "host/result_store.h"

namespace dm::host {

inline constexpr char kResultsJournalFile[] = "results.journal";

class ResultJournal : public ResultStore {
 public:
  // Opens the journal, creating it when `create` and it is missing; nothing and
  // `error` set when it cannot be opened or is not a results journal.
  enum class Create { IfMissing, Never };
  static std::unique_ptr<ResultJournal> open(const std::string& path, Create create, std::string& error);
  ~ResultJournal() override;

  bool append(const std::vector<ResultRecord>& batch, std::string& error) override;
  bool read(const std::function<void(const ResultRecord&)>& visit, std::string& error) override;

 private:
  ResultJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  bool readFrom(std::size_t from, net::Bytes& bytes, std::string& error);
  bool cutTornTail(std::string& error);

  int fd_ = -1;
  std::string path_;
  std::size_t checkedEnd_ = 0;  // the file up to here holds whole records (0: not checked yet)
};

}  // namespace dm::host

#endif
