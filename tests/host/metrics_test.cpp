/*
 * Pins down the exact text the metrics and status code produces, for one process and for a pool of
 * workers. A registry hands out counters, gauges and histograms by name and label set, and renders
 * them as one page. In a pool, each worker's page or status part is text that gets parsed again
 * and merged, so these tests fix both the wording and the order of that text. The daily count
 * takes its clock as an argument, which lets a test cross midnight without waiting.
 */
#include "host/metrics.h"

#include <gtest/gtest.h>

#include "host/pool_gather.h"
#include "host/status_report.h"

namespace dm::host {
namespace {

// The comparison is exact, so order counts: families and their series come out in the order they
// were first asked for. Asking again with the same name and labels reaches the same series, hence
// 3 + 1 = 4 for ok.
TEST(Metrics, TextFormatGroupsSeriesUnderOneHelpAndType) {
  MetricsRegistry r;
  r.counter("t_logins_total", "Logins.", "outcome=\"ok\"").add(3);
  r.counter("t_logins_total", "Logins.", "outcome=\"refused\"").add();
  r.counter("t_logins_total", "Logins.", "outcome=\"ok\"").add();
  r.gauge("t_callers", "Callers.").add(2);
  // A declared family without series still prints its HELP and TYPE lines.
  r.declare("t_bounds_total", "Bounds.", "counter");
  EXPECT_EQ(r.text(),
            "# HELP t_logins_total Logins.\n# TYPE t_logins_total counter\n"
            "t_logins_total{outcome=\"ok\"} 4\nt_logins_total{outcome=\"refused\"} 1\n"
            "# HELP t_callers Callers.\n# TYPE t_callers gauge\nt_callers 2\n"
            "# HELP t_bounds_total Bounds.\n# TYPE t_bounds_total counter\n");
}

TEST(Metrics, HistogramBucketsAreCumulative) {
  MetricsRegistry r;
  Histogram& h = r.histogram("t_save_seconds", "Saves.");
  // 0.00005 falls under 0.0001, both 0.003 under 0.005 (1 + 2 = 3), and 2.0 under 5 (4). 60 is
  // above the 10 bound, so only +Inf counts it. The sum 62.00605 is printed with six significant
  // digits.
  for (double s : {0.00005, 0.003, 0.003, 2.0, 60.0}) h.observe(s);
  std::string text = r.text();
  struct Case {
    const char* line;
  };
  Case cases[] = {{"t_save_seconds_bucket{le=\"0.0001\"} 1\n"},
                  {"t_save_seconds_bucket{le=\"0.001\"} 1\n"},
                  {"t_save_seconds_bucket{le=\"0.005\"} 3\n"},
                  {"t_save_seconds_bucket{le=\"5\"} 4\n"},
                  {"t_save_seconds_bucket{le=\"10\"} 4\n"},
                  {"t_save_seconds_bucket{le=\"+Inf\"} 5\n"},
                  {"t_save_seconds_count 5\n"},
                  {"t_save_seconds_sum 62.0061\n"}};
  for (const auto& c : cases) EXPECT_NE(text.find(c.line), std::string::npos) << c.line << text;
}

TEST(StatusReport, TodaysCountStartsAgainAtMidnightUtc) {
  using namespace std::chrono;
  const WallClock::time_point evening = sys_days{2026y / 12 / 24} + 23h + 59min;
  DailyCount count;
  count.add(evening);
  count.add(evening + 30s);
  EXPECT_EQ(count.today(evening + 45s), 2u);
  EXPECT_EQ(count.today(evening + 2min), 0u);
  count.add(evening + 3min);
  EXPECT_EQ(count.today(evening + 4min), 1u);
}

TEST(PoolMetrics, EachWorkersSeriesIsLabelledUnderOneHelpAndType) {
  const std::string first =
      "# HELP t_callers Callers.\n# TYPE t_callers gauge\nt_callers 2\n"
      "# HELP t_logins_total Logins.\n# TYPE t_logins_total counter\nt_logins_total{outcome=\"ok\"} 4\n";
  const std::string second =
      "# HELP t_callers Callers.\n# TYPE t_callers gauge\nt_callers 5\n"
      "# HELP t_logins_total Logins.\n# TYPE t_logins_total counter\nt_logins_total{outcome=\"ok\"} 1\n"
      "# HELP t_later Only here.\n# TYPE t_later counter\nt_later 7\n";
  // The worker number is the position in the list plus one. The empty second page adds no series
  // but keeps its place, so the third page is worker 3, not 2.
  EXPECT_EQ(mergeWorkerMetrics({first, "", second}),
            "# HELP t_callers Callers.\n# TYPE t_callers gauge\nt_callers{worker=\"1\"} 2\nt_callers{worker=\"3\"} 5\n"
            "# HELP t_logins_total Logins.\n# TYPE t_logins_total counter\n"
            "t_logins_total{worker=\"1\",outcome=\"ok\"} 4\nt_logins_total{worker=\"3\",outcome=\"ok\"} 1\n"
            "# HELP t_later Only here.\n# TYPE t_later counter\nt_later{worker=\"3\"} 7\n");
}

TEST(StatusReport, AWorkersPartBringsItsCallersAndResultsIntoThePools) {
  using namespace std::chrono;
  HostStatus worker;
  worker.resultsToday = 3;
  const auto since = WallClock::time_point(sys_days{2026y / 12 / 24} + 18h);
  worker.callers = {{"ann lee", "127.0.0.1", 7, since, 1}, {"", "::1", 0, since + 5s, 1}};
  HostStatus pool;
  pool.resultsToday = 2;
  pool.callers = {{"bob", "10.0.0.2", 3, since, 1}};
  // The number passed here wins over the 1 stored in the worker's own rows.
  ASSERT_TRUE(addStatusPart(pool, statusPart(worker), 2));
  EXPECT_EQ(pool.resultsToday, 5u);
  ASSERT_EQ(pool.callers.size(), 3u);
  EXPECT_EQ(pool.callers[1].handle, "ann lee");
  EXPECT_EQ(pool.callers[1].game, 7u);
  EXPECT_EQ(pool.callers[1].worker, 2u);
  EXPECT_EQ(pool.callers[2].handle, "");
  EXPECT_EQ(pool.callers[2].address, "::1");
  EXPECT_EQ(pool.callers[2].since, since + 5s);
  // A bad part must change nothing: the last case opens with a valid count, which may not be added
  // before the rest has parsed.
  for (const char* bad : {"", "caller 1 2 x y\n", "results-today 1\nsomething else\n"}) {
    HostStatus untouched;
    EXPECT_FALSE(addStatusPart(untouched, bad, 2)) << bad;
    EXPECT_TRUE(untouched.callers.empty()) << bad;
    EXPECT_EQ(untouched.resultsToday, 0u) << bad;
  }
}

}  // namespace
}  // namespace dm::host
