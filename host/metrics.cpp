/*
 * Keeps named families of counters, gauges and histograms and renders them as Prometheus text.
 * Asking for a metric finds or creates it under the registry's mutex and hands out a reference;
 * callers then update its atomics without the lock. text() walks the families in creation order
 * and reads those atomics, so the values on one page may come from slightly different moments.
 */
#include "host/metrics.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace dm::host {

struct MetricsRegistry::Family {
  std::string name, help;
  // Kept as a pointer, so the string passed to declare() must outlive the registry.
  const char* type;
  std::deque<std::pair<std::string, Counter>> counters;
  std::deque<std::pair<std::string, Gauge>> gauges;
  std::unique_ptr<Histogram> histogram;
  std::function<std::uint64_t()> read;
};

namespace {

std::string number(double v) {
  if (std::isinf(v)) return "+Inf";
  char text[32];
  // Six significant digits: 0.0001 stays 0.0001, while 1234567 becomes 1.23457e+06.
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string series(const std::string& name, const std::string& labels) {
  return labels.empty() ? name : name + "{" + labels + "}";
}

template <class T>
T& findOrAdd(std::deque<std::pair<std::string, T>>& list, std::string_view labels) {
  for (auto& [l, m] : list) {
    if (l == labels) return m;
  }
  // Counter and Gauge hold atomics and cannot be moved, so the pair is built in place. Growing a
  // deque at its end leaves references handed out earlier valid.
  list.emplace_back(std::piecewise_construct, std::forward_as_tuple(labels), std::forward_as_tuple());
  return list.back().second;
}

}  // namespace

// bounds_ is declared before buckets_, so its size is known when the buckets are made.
Histogram::Histogram(std::vector<double> bounds) : bounds_(std::move(bounds)), buckets_(bounds_.size()) {}

void Histogram::observe(double seconds) {
  for (std::size_t i = 0; i < bounds_.size(); ++i) {
    // With the shared latency bounds, 0.003 s raises the eight buckets from 0.005 to 10; 12 s
    // raises none and shows only in count_.
    if (seconds <= bounds_[i]) buckets_[i].fetch_add(1, std::memory_order_relaxed);
  }
  count_.fetch_add(1, std::memory_order_relaxed);
  // Whole microseconds allow an integer add: 0.0025 s adds 2500, a negative value adds 0.
  sumMicros_.fetch_add(static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * 1e6)),
                       std::memory_order_relaxed);
}

double Histogram::sum() const { return static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6; }

MetricsRegistry::MetricsRegistry() = default;
MetricsRegistry::~MetricsRegistry() = default;

// The caller must hold mutex_. The first call for a name fixes its help and type; later ones are
// ignored.
MetricsRegistry::Family& MetricsRegistry::family(std::string_view name, std::string_view help, const char* type) {
  for (auto& f : families_) {
    if (f.name == name) return f;
  }
  families_.push_back(Family{std::string(name), std::string(help), type, {}, {}, nullptr, {}});
  return families_.back();
}

Counter& MetricsRegistry::counter(std::string_view name, std::string_view help, std::string_view labels) {
  std::lock_guard lock(mutex_);
  return findOrAdd(family(name, help, "counter").counters, labels);
}

Gauge& MetricsRegistry::gauge(std::string_view name, std::string_view help, std::string_view labels) {
  std::lock_guard lock(mutex_);
  return findOrAdd(family(name, help, "gauge").gauges, labels);
}

Histogram& MetricsRegistry::histogram(std::string_view name, std::string_view help) {
  std::lock_guard lock(mutex_);
  Family& f = family(name, help, "histogram");
  if (!f.histogram) f.histogram = std::make_unique<Histogram>(latencyBuckets());
  return *f.histogram;
}

void MetricsRegistry::declare(std::string_view name, std::string_view help, const char* type) {
  std::lock_guard lock(mutex_);
  family(name, help, type);
}

void MetricsRegistry::counterFrom(std::string_view name, std::string_view help, std::function<std::uint64_t()> read) {
  std::lock_guard lock(mutex_);
  family(name, help, "counter").read = std::move(read);
}

std::string MetricsRegistry::text() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& f : families_) {
    out += "# HELP " + f.name + " " + f.help + "\n# TYPE " + f.name + " " + f.type + "\n";
    for (const auto& [labels, c] : f.counters) out += series(f.name, labels) + " " + std::to_string(c.value()) + "\n";
    for (const auto& [labels, g] : f.gauges) out += series(f.name, labels) + " " + std::to_string(g.value()) + "\n";
    // Runs with mutex_ held, so the callback must not ask the registry for anything.
    if (f.read) out += f.name + " " + std::to_string(f.read()) + "\n";
    if (const Histogram* h = f.histogram.get()) {
      for (std::size_t i = 0; i < h->bounds().size(); ++i) {
        out += f.name + "_bucket{le=\"" + number(h->bounds()[i]) + "\"} " + std::to_string(h->bucket(i)) + "\n";
      }
      // No bucket is stored for +Inf: count_ already holds every observation.
      out += f.name + "_bucket{le=\"+Inf\"} " + std::to_string(h->count()) + "\n";
      out += f.name + "_sum " + number(h->sum()) + "\n" + f.name + "_count " + std::to_string(h->count()) + "\n";
    }
  }
  return out;
}

MetricsRegistry& metrics() {
  static MetricsRegistry registry;
  return registry;
}

const std::vector<double>& latencyBuckets() {
  static const std::vector<double> bounds = {0.0001, 0.0005, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 5, 10};
  return bounds;
}

}  // namespace dm::host
