// The host's counters, gauges and histograms in one registry, rendered in the
// Prometheus text format for `serve --metrics`. Anything in the host bumps a
// metric by asking the registry for it by name and labels; the same name and
// labels always give the same metric, so a call site may keep the reference.
//
// [any thread] Metrics are atomics; asking for one takes a lock, so hot paths
// keep the reference in a static.
#ifndef DM_HOST_METRICS_H
#define DM_HOST_METRICS_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dm::host {

class Counter {
 public:
  void add(std::uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> value_{0};
};

class Gauge {
 public:
  void add(std::int64_t n) { value_.fetch_add(n, std::memory_order_relaxed); }
  void set(std::int64_t n) { value_.store(n, std::memory_order_relaxed); }
  std::int64_t value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> value_{0};
};

// Cumulative buckets of observed seconds, as Prometheus reads them.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void observe(double seconds);
  const std::vector<double>& bounds() const { return bounds_; }
  std::uint64_t bucket(std::size_t i) const { return buckets_[i].load(std::memory_order_relaxed); }
  std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  double sum() const;

 private:
  std::vector<double> bounds_;
  std::deque<std::atomic<std::uint64_t>> buckets_;  // one per bound, each counting what is <= it
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> sumMicros_{0};
};

class MetricsRegistry {
 public:
  MetricsRegistry();
  ~MetricsRegistry();
  MetricsRegistry(const MetricsRegistry&) = delete;
  MetricsRegistry& operator=(const MetricsRegistry&) = delete;
  // `labels` is the inside of the braces: `outcome="ok"`; empty for none.
  Counter& counter(std::string_view name, std::string_view help, std::string_view labels = {});
  Gauge& gauge(std::string_view name, std::string_view help, std::string_view labels = {});
  Histogram& histogram(std::string_view name, std::string_view help);
  // A family whose series come later (by label), listed with its help meanwhile.
  void declare(std::string_view name, std::string_view help, const char* type);
  // A counter kept elsewhere for the life of the process, read when the text is made.
  void counterFrom(std::string_view name, std::string_view help, std::function<std::uint64_t()> read);

  // Every metric, grouped by name in the order first asked for.
  std::string text() const;

 private:
  struct Family;
  Family& family(std::string_view name, std::string_view help, const char* type);

  mutable std::mutex mutex_;
  std::deque<Family> families_;
};

MetricsRegistry& metrics();

// Latency buckets shared by every histogram: 100 µs to 10 s.
const std::vector<double>& latencyBuckets();

}  // namespace dm::host

#endif
