#include "host/status_report.h"

#include <ctime>

namespace dm::host {

namespace {

long dayOf(WallClock::time_point t) {
  return static_cast<long>(std::chrono::floor<std::chrono::days>(t).time_since_epoch().count());
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

std::string duration(std::chrono::seconds s) {
  long total = static_cast<long>(s.count());
  long d = total / 86400, h = total / 3600 % 24, m = total / 60 % 60, sec = total % 60;
  std::string out;
  if (d) out += std::to_string(d) + "d ";
  if (d || h) out += std::to_string(h) + "h ";
  if (d || h || m) out += std::to_string(m) + "m ";
  return out + std::to_string(sec) + "s";
}

}  // namespace

std::string utcStamp(WallClock::time_point when) {
  std::time_t t = WallClock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string statusText(const HostStatus& status) {
  std::string out = "uptime " + duration(status.uptime) + "\n" + "workers " + std::to_string(status.workers) +
                    (status.workers > 1 ? " (the callers and results below are worker 1's)" : "") + "\n" +
                    "results today " + std::to_string(status.resultsToday) + "\n" + "callers " +
                    std::to_string(status.callers.size()) + "\n";
  if (status.callers.empty()) return out;
  out += padded("HANDLE", 20) + padded("ADDRESS", 39) + padded("GAME", 6) + "SINCE\n";
  for (const auto& c : status.callers) {
    out += padded(c.handle.empty() ? "(logging in)" : c.handle, 20) + padded(c.address, 39) +
           padded(c.game ? std::to_string(c.game) : "-", 6) + utcStamp(c.since) + "\n";
  }
  return out;
}

void DailyCount::add(WallClock::time_point now) {
  std::lock_guard lock(mutex_);
  if (dayOf(now) != day_) {
    day_ = dayOf(now);
    count_ = 0;
  }
  ++count_;
}

std::uint64_t DailyCount::today(WallClock::time_point now) const {
  std::lock_guard lock(mutex_);
  return dayOf(now) == day_ ? count_ : 0;
}

}  // namespace dm::host
