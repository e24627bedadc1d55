// The results journal in PostgreSQL (the table `results`, pg_schema.h), so the
// hosts of several machines append to one history. A batch is one transaction;
// append() returns true only once its COMMIT has been answered, and a batch
// sent again after a lost connection is not entered twice. Each commit
// notifies the channel kResultsChannel, which the host keeping the top-ten
// file listens to.
//
// [writer-thread] One object per thread, as its connection is.
#ifndef DM_HOST_PG_RESULT_STORE_H
#define DM_HOST_PG_RESULT_STORE_H

#include <cstdint>
#include <memory>

#include "host/pg_connection.h"
#include "host/result_store.h"

namespace dm::host {

class PgResultStore : public ResultStore {
 public:
  // Connects and makes the tables when missing; nothing and `error` when it cannot.
  static std::unique_ptr<PgResultStore> open(const std::string& url, std::string& error);

  bool append(const std::vector<ResultRecord>& batch, std::string& error) override;
  bool read(const std::function<void(const ResultRecord&)>& visit, std::string& error) override;
  using Visit = std::function<void(std::int64_t id, const ResultRecord&)>;
  // The records whose id is above `after`, in order, with their ids.
  bool readAfter(std::int64_t after, const Visit& visit, std::string& error);
  PgConnection& connection() { return *db_; }

 private:
  PgResultStore(std::unique_ptr<PgConnection> db, std::int64_t origin) : db_(std::move(db)), origin_(origin) {}
  bool appendOnce(const std::vector<ResultRecord>& batch, std::string& error);

  std::unique_ptr<PgConnection> db_;
  std::int64_t origin_;  // names this process's records, with their seq
};

}  // namespace dm::host

#endif
