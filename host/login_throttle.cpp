/*
 * Decides whether a login attempt may be checked now, from two tables of records, one keyed by
 * address and one by account. An arrival counts in both tables and is admitted only if neither
 * record is pending or still waiting. Admission marks both pending until the outcome is reported,
 * and a failed check then lengthens the wait.
 */
#include "host/login_throttle.h"

#include <algorithm>

namespace dm::host {

LoginThrottle::Record& LoginThrottle::touch(Table& table, const std::string& key, SteadyClock::time_point now) {
  // Only a new key can grow the table, so a known one evicts nothing. Finding the stalest record
  // scans the whole table.
  if (table.size() >= policy_.maxKeys && !table.count(key)) {
    auto stalest = std::min_element(table.begin(), table.end(),
                                    [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    table.erase(stalest);
  }
  Record& r = table[key];
  // A pending record is kept however old it is, because a reset would clear the mark and let a
  // second check in beside the first.
  if (!r.pending && r.attempts > 0 && now - r.last >= policy_.forgetAfter) r = Record{};
  ++r.attempts;
  r.last = now;
  return r;
}

std::chrono::milliseconds LoginThrottle::waitOf(const Record& r, SteadyClock::time_point now) const {
  if (r.failures == 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds d = policy_.firstDelay;
  // Three failures give 500, 1000, then 2000 ms; with 1500 ms passed, 500 remain. Stopping at the
  // ceiling also keeps a long run of failures from overflowing the doubling.
  for (int i = 1; i < r.failures && d < policy_.maxDelay; ++i) d *= 2;
  d = std::min(d, policy_.maxDelay);
  auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - r.lastFailure);
  return passed >= d ? std::chrono::milliseconds(0) : d - passed;
}

LoginThrottle::Answer LoginThrottle::arrive(const std::string& address, const std::string& account,
                                            SteadyClock::time_point now) {
  // Refused attempts are counted too and put off forgetting, but they leave lastFailure alone and
  // so do not lengthen the wait.
  Record& a = touch(byAddress_, address, now);
  Record& c = touch(byAccount_, account, now);
  if (a.pending || c.pending) return {Verdict::Busy, std::chrono::milliseconds(0)};
  std::chrono::milliseconds wait = std::max(waitOf(a, now), waitOf(c, now));
  if (wait.count() > 0) return {Verdict::Throttled, wait};
  a.pending = c.pending = true;
  return {Verdict::Admit, std::chrono::milliseconds(0)};
}

void LoginThrottle::settle(Table& table, const std::string& key, bool accepted, SteadyClock::time_point now) {
  auto it = table.find(key);
  // The record may have been evicted while its check ran; then there is nothing to update.
  if (it == table.end()) return;
  if (accepted) {
    table.erase(it);
    return;
  }
  Record& r = it->second;
  r.pending = false;
  ++r.failures;
  r.last = r.lastFailure = now;
}

void LoginThrottle::judged(const std::string& address, const std::string& account, bool accepted,
                           SteadyClock::time_point now) {
  settle(byAddress_, address, accepted, now);
  settle(byAccount_, account, accepted, now);
}

void LoginThrottle::abandoned(const std::string& address, const std::string& account) {
  // The attempt stays counted but adds no failure and so no delay. If the mark stayed set, later
  // attempts on this key would be answered Busy.
  if (auto it = byAddress_.find(address); it != byAddress_.end()) it->second.pending = false;
  if (auto it = byAccount_.find(account); it != byAccount_.end()) it->second.pending = false;
}

int LoginThrottle::attemptsFrom(const std::string& address) const {
  auto it = byAddress_.find(address);
  return it == byAddress_.end() ? 0 : it->second.attempts;
}

}  // namespace dm::host
