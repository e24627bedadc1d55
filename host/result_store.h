// Where the history of every result lives. The host keeps it in a journal file
// in its data folder (ResultJournal); another store (a database shared by
// several machines) implements the same three operations.
//
// [writer-thread] append() runs on the results writer thread, under the
// top-ten lock; read() runs wherever a command or the start of a host needs it.
#ifndef DM_HOST_RESULT_STORE_H
#define DM_HOST_RESULT_STORE_H

#include <functional>
#include <string>
#include <vector>

#include "host/result_record.h"

namespace dm::host {

class ResultStore {
 public:
  virtual ~ResultStore() = default;
  // Appends `batch` in order; when it returns true every record is durable.
  virtual bool append(const std::vector<ResultRecord>& batch, std::string& error) = 0;
  // Every whole record in order; false and `error` when the store cannot be read.
  virtual bool read(const std::function<void(const ResultRecord&)>& visit, std::string& error) = 0;
  // The records from the newest base on, in order: all a fold of the table
  // needs. A store that keeps no such point gives every record.
  virtual bool readLatest(const std::function<void(const ResultRecord&)>& visit, std::string& error) {
    return read(visit, error);
  }
};

}  // namespace dm::host

#endif
