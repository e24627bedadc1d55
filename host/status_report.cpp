/*
 * Turns a HostStatus into a table for an operator, and into a plain line format that carries one
 * worker's share to another. statusPart() writes that format and addStatusPart() reads it back
 * into a pool's status, so the two must change together; statusText() prints the result.
 * DailyCount keeps a number per UTC day under its own mutex.
 */
#include "host/status_report.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace dm::host {

namespace {

// Rounds down to whole days since 1970-01-01 UTC: second 86399 is still day 0, second 86400 is day
// 1.
long dayOf(WallClock::time_point t) {
  return static_cast<long>(std::chrono::floor<std::chrono::days>(t).time_since_epoch().count());
}

// Text longer than `width` is not cut but pushes the later columns right; the added space keeps it
// apart from the next one.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

// Once a larger unit shows, the smaller ones follow even at zero: 65 s gives "1m 5s", 86405 s
// gives "1d 0h 0m 5s".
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
  const bool pool = status.workers > 1;
  std::string silent = status.silentWorkers ? " (" + std::to_string(status.silentWorkers) +
                                                  " did not answer: their callers and "
                                                  "results are left out)"
                                            : "";
  std::string out = "uptime " + duration(status.uptime) + "\n" + "workers " + std::to_string(status.workers) + silent +
                    "\n" + "results today " + std::to_string(status.resultsToday) + "\n" + "callers " +
                    std::to_string(status.callers.size()) + "\n";
  if (status.callers.empty()) return out;
  out +=
      padded("HANDLE", 20) + padded("ADDRESS", 39) + padded("GAME", 6) + (pool ? padded("WORKER", 6) : "") + "SINCE\n";
  for (const auto& c : status.callers) {
    out += padded(c.handle.empty() ? "(logging in)" : c.handle, 20) + padded(c.address, 39) +
           padded(c.game ? std::to_string(c.game) : "-", 6) + (pool ? padded(std::to_string(c.worker), 6) : "") +
           utcStamp(c.since) + "\n";
  }
  return out;
}

// "results-today N", then a line "caller SINCE GAME ADDRESS HANDLE" for each
// caller; the handle comes last, as it may hold spaces.
std::string statusPart(const HostStatus& status) {
  std::string out = "results-today " + std::to_string(status.resultsToday) + "\n";
  for (const auto& c : status.callers) {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(c.since.time_since_epoch()).count();
    out += "caller " + std::to_string(since) + " " + std::to_string(c.game) + " " + c.address + " " + c.handle + "\n";
  }
  return out;
}

bool addStatusPart(HostStatus& pool, const std::string& part, unsigned worker) {
  std::istringstream in(part);
  std::string line;
  std::uint64_t results = 0;
  if (!std::getline(in, line) || std::sscanf(line.c_str(), "results-today %" SCNu64, &results) != 1) return false;
  // Callers gather here and reach `pool` only after the last line has parsed, so a bad line midway
  // leaves `pool` untouched.
  std::vector<CallerStatus> callers;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word, address;
    long long since = 0;
    CallerStatus c;
    if (!(fields >> word >> since >> c.game >> address) || word != "caller") return false;
    c.address = address;
    c.since = WallClock::time_point(std::chrono::seconds(since));
    c.worker = worker;
    std::getline(fields, c.handle);
    // The reads above stop before the space in front of the handle, so getline takes that space
    // along. For a caller still logging in the line ends with it, and the handle comes back empty.
    if (!c.handle.empty()) c.handle.erase(0, 1);
    callers.push_back(std::move(c));
  }
  pool.resultsToday += results;
  pool.callers.insert(pool.callers.end(), callers.begin(), callers.end());
  return true;
}

void DailyCount::add(WallClock::time_point now) {
  std::lock_guard lock(mutex_);
  // The first event of a new day resets the count, not a timer; until then today() finds another
  // day in day_ and answers 0.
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
