// The host's metrics by name, each made once in the one registry (metrics.h).
// A new metric is a member here and a line in host_metrics.cpp.
#ifndef DM_HOST_HOST_METRICS_H
#define DM_HOST_HOST_METRICS_H

#include <string_view>

#include "host/metrics.h"
#include "host/status_report.h"

namespace dm::host {

struct HostMetrics {
  Gauge& callersConnected;
  Counter& loginsOk;
  Counter& loginsRefused;
  Counter& loginsThrottled;  // told to wait: failures from the address or for the account
  Counter& loginsBusy;       // told to wait: a check of theirs pending, or no place for one
  Counter& gamesStarted;
  Counter& gamesEnded;
  Counter& resultsRecorded;
  Histogram& journalCommit;  // seconds per results-journal commit
  Histogram& tableSave;      // seconds per top-ten table save
};

HostMetrics& hostMetrics();

// The results this process recorded today, for `status`.
DailyCount& resultsToday();

// Counts one time a bound was hit; `bound` is its setting's name ("max-callers").
void boundHit(std::string_view bound);

}  // namespace dm::host

#endif
