// What `drawmaster-host status` shows: who is connected, the workers, the
// uptime and today's results, as lines of text for an operator.
#ifndef DM_HOST_STATUS_REPORT_H
#define DM_HOST_STATUS_REPORT_H

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dm::host {

using WallClock = std::chrono::system_clock;

struct CallerStatus {
  std::string handle;  // empty until logged in
  std::string address;
  std::uint32_t game = 0;  // the game's instance, 0 when none runs
  WallClock::time_point since;
  unsigned worker = 1;  // the worker of a pool that serves it
};

struct HostStatus {
  std::chrono::seconds uptime{0};
  int workers = 1;
  int silentWorkers = 0;  // workers of the pool that did not answer
  std::uint64_t resultsToday = 0;
  std::vector<CallerStatus> callers;
};

std::string statusText(const HostStatus& status);

// A worker's callers and results, as it tells worker 1 of its pool.
std::string statusPart(const HostStatus& status);
// Adds the callers and results of worker `worker`'s part to `pool`; false
// (and nothing added) when `part` is none.
bool addStatusPart(HostStatus& pool, const std::string& part, unsigned worker);

// "2026-12-25T00:40:01Z"
std::string utcStamp(WallClock::time_point when);

// Counts events of the current UTC day; the count starts again at midnight.
// [any thread]
class DailyCount {
 public:
  void add(WallClock::time_point now = WallClock::now());
  std::uint64_t today(WallClock::time_point now = WallClock::now()) const;

 private:
  mutable std::mutex mutex_;
  long day_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace dm::host

#endif
