// When the results live in PostgreSQL, one host writes the top-ten file:
// whichever holds the advisory lock kTopTenKeeperLock. Every host runs a
// keeper thread that tries for the lock once a second. The one that gets it
// catches the file up with the whole journal, then listens for the commits of
// every host (kResultsChannel) and enters their records, in id order, into
// the table and the file. A host that ends or loses its connection frees the
// lock with it, and another host takes over within about a second.
//
// [keeper-thread] Everything but keeping() runs on the keeper's own thread.
#ifndef DM_HOST_TOP_TEN_KEEPER_H
#define DM_HOST_TOP_TEN_KEEPER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "common/top_ten_table.h"
#include "host/pg_result_store.h"

namespace dm::host {

class TopTenKeeper {
 public:
  // `store` is the keeper's own (its connection holds the lock and listens).
  TopTenKeeper(std::unique_ptr<PgResultStore> store, std::string tablePath);
  // Stops the thread; the lock goes with the connection.
  ~TopTenKeeper();
  TopTenKeeper(const TopTenKeeper&) = delete;
  TopTenKeeper& operator=(const TopTenKeeper&) = delete;

  // This host writes the file now.
  bool keeping() const { return keeping_; }

 private:
  void run();
  void tryForTheLock();
  bool catchUp();
  void enterNew();
  void save();
  void waitForTheServer();

  std::unique_ptr<PgResultStore> store_;
  std::string tablePath_;
  TTopTenTable table_;  // the fold of every record up to lastId_
  std::int64_t lastId_ = 0;
  bool caughtUp_ = false;
  bool unsaved_ = false;  // table_ has moved past the file
  bool saveFailing_ = false;
  bool toldOfOther_ = false;
  std::atomic<bool> keeping_{false};
  std::atomic<bool> stopping_{false};
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace dm::host

#endif
