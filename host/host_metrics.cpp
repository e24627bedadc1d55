/*
 * Registers the host's metrics on first use and hands out references to them. hostMetrics does the
 * registration; boundHit goes through it first, then finds or makes the counter for its label.
 */
#include "host/host_metrics.h"

#include "net/traffic.h"

namespace dm::host {

namespace {

constexpr char kLogins[] = "drawmaster_logins_total";
constexpr char kLoginsHelp[] = "Logins by outcome.";
constexpr char kBoundsHit[] = "drawmaster_bounds_hit_total";

// These counters are kept by the network code, so the registry gets functions that read the
// current totals instead of counters to add to.
void addTraffic(MetricsRegistry& r) {
  auto& t = net::traffic();
  r.counterFrom("drawmaster_frames_in_total", "Frames received from callers.", [&t] { return t.framesIn.load(); });
  r.counterFrom("drawmaster_frames_out_total", "Frames queued to callers.", [&t] { return t.framesOut.load(); });
  r.counterFrom("drawmaster_bytes_in_total", "Bytes read from callers.", [&t] { return t.bytesIn.load(); });
  r.counterFrom("drawmaster_bytes_out_total", "Bytes queued to callers.", [&t] { return t.bytesOut.load(); });
}

}  // namespace

HostMetrics& hostMetrics() {
  // A local static is initialised once, even when several threads arrive together.
  static HostMetrics m = [] {
    MetricsRegistry& r = metrics();
    // The values go to the members by position, so this order must match the struct: two swapped
    // counters would still compile.
    HostMetrics made{
        r.gauge("drawmaster_callers_connected", "Links open now, logged in or not."),
        r.counter(kLogins, kLoginsHelp, "outcome=\"ok\""),
        r.counter(kLogins, kLoginsHelp, "outcome=\"refused\""),
        r.counter(kLogins, kLoginsHelp, "outcome=\"throttled\""),
        r.counter(kLogins, kLoginsHelp, "outcome=\"busy\""),
        r.counter("drawmaster_games_started_total", "Games started."),
        r.counter("drawmaster_games_ended_total", "Games ended."),
        r.counter("drawmaster_results_recorded_total", "Results written to the top-ten table."),
        r.histogram("drawmaster_journal_commit_seconds", "Time to commit a batch of the results journal."),
        r.histogram("drawmaster_table_save_seconds", "Time to save the top-ten table."),
    };
    addTraffic(r);
    // Declared here with its help text because the labelled counters are made later, in boundHit,
    // with an empty one.
    r.declare(kBoundsHit, "Times a bound was hit, by the setting that sets it.", "counter");
    return made;
  }();
  return m;
}

DailyCount& resultsToday() {
  static DailyCount count;
  return count;
}

void boundHit(std::string_view bound) {
  // Called for its side effect: the metric must be declared before its first labelled counter is
  // made.
  hostMetrics();
  metrics().counter(kBoundsHit, "", "bound=\"" + std::string(bound) + "\"").add();
}

}  // namespace dm::host
