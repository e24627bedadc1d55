// Slows down password guessing: each failed login from an address, or for an
// account, doubles the wait before the next attempt from that address or for
// that account is answered, up to a ceiling. A success clears the account and
// the address; failures older than the forget time no longer count.
//
// [io-thread] Not locked; the host's event loop owns it.
#ifndef DM_HOST_LOGIN_THROTTLE_H
#define DM_HOST_LOGIN_THROTTLE_H

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace dm::host {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  using Millis = std::chrono::milliseconds;

  struct Policy {
    Millis firstDelay{500};
    Millis maxDelay{8000};
    Millis forgetAfter{15 * 60 * 1000};
    // Beyond this many remembered keys the stalest are dropped, so a flood of
    // names cannot grow the table without bound.
    std::size_t maxKeys = 4096;
  };

  LoginThrottle() = default;
  explicit LoginThrottle(Policy policy) : policy_(policy) {}

  // How long to wait before judging an attempt from `address` for `account`.
  Millis delayFor(const std::string& address, const std::string& account, Clock::time_point now) const;
  void failed(const std::string& address, const std::string& account, Clock::time_point now);
  void succeeded(const std::string& address, const std::string& account);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point last;
  };
  Millis delayOf(const std::unordered_map<std::string, Record>& table, const std::string& key,
                 Clock::time_point now) const;
  void bump(std::unordered_map<std::string, Record>& table, const std::string& key, Clock::time_point now);

  Policy policy_;
  std::unordered_map<std::string, Record> byAddress_;
  std::unordered_map<std::string, Record> byAccount_;
};

}  // namespace dm::host

#endif
