#include "host/login_throttle.h"

#include <algorithm>

namespace dm::host {

LoginThrottle::Millis LoginThrottle::delayOf(const std::unordered_map<std::string, Record>& table,
                                             const std::string& key, Clock::time_point now) const {
  auto it = table.find(key);
  if (it == table.end() || it->second.failures == 0) return Millis(0);
  if (now - it->second.last >= policy_.forgetAfter) return Millis(0);
  Millis d = policy_.firstDelay;
  for (int i = 1; i < it->second.failures && d < policy_.maxDelay; ++i) d *= 2;
  return std::min(d, policy_.maxDelay);
}

LoginThrottle::Millis LoginThrottle::delayFor(const std::string& address, const std::string& account,
                                              Clock::time_point now) const {
  return std::max(delayOf(byAddress_, address, now), delayOf(byAccount_, account, now));
}

void LoginThrottle::bump(std::unordered_map<std::string, Record>& table, const std::string& key,
                         Clock::time_point now) {
  if (table.size() >= policy_.maxKeys && !table.count(key)) {
    auto stalest = std::min_element(table.begin(), table.end(),
                                    [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    table.erase(stalest);
  }
  Record& r = table[key];
  if (r.failures > 0 && now - r.last >= policy_.forgetAfter) r.failures = 0;
  ++r.failures;
  r.last = now;
}

void LoginThrottle::failed(const std::string& address, const std::string& account, Clock::time_point now) {
  bump(byAddress_, address, now);
  bump(byAccount_, account, now);
}

void LoginThrottle::succeeded(const std::string& address, const std::string& account) {
  byAddress_.erase(address);
  byAccount_.erase(account);
}

}  // namespace dm::host
