// Slows down password guessing. Every login attempt counts from the moment it
// arrives: an address or an account has at most one check pending, and each
// failed check doubles the wait before the next attempt from that address or
// for that account is taken, up to a ceiling. A success clears the account
// and the address; failures older than the forget time no longer count.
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
  using SteadyClock = std::chrono::steady_clock;

  struct Policy {
    std::chrono::milliseconds firstDelay{500};
    std::chrono::milliseconds maxDelay{8000};
    std::chrono::milliseconds forgetAfter{15 * 60 * 1000};
    // Beyond this many remembered keys the stalest are dropped, so a flood of
    // names cannot grow the table without bound.
    std::size_t maxKeys = 4096;
  };

  enum class Verdict {
    Admit,      // check it now; judged() or abandoned() must follow
    Busy,       // a check for this address or account is pending
    Throttled,  // failures hold it back for `wait`
  };
  struct Answer {
    Verdict verdict = Verdict::Admit;
    std::chrono::milliseconds wait{0};
  };

  LoginThrottle() = default;
  explicit LoginThrottle(Policy policy) : policy_(policy) {}

  Answer arrive(const std::string& address, const std::string& account, SteadyClock::time_point now);
  void judged(const std::string& address, const std::string& account, bool accepted, SteadyClock::time_point now);
  // An admitted attempt that was never checked (the check was turned away).
  void abandoned(const std::string& address, const std::string& account);
  // Attempts from `address` within the forget time, the last one included.
  int attemptsFrom(const std::string& address) const;

 private:
  struct Record {
    int attempts = 0;
    int failures = 0;
    bool pending = false;
    SteadyClock::time_point last;  // of the last attempt or failure
    SteadyClock::time_point lastFailure;
  };
  using Table = std::unordered_map<std::string, Record>;
  Record& touch(Table& table, const std::string& key, SteadyClock::time_point now);
  std::chrono::milliseconds waitOf(const Record& r, SteadyClock::time_point now) const;
  void settle(Table& table, const std::string& key, bool accepted, SteadyClock::time_point now);

  Policy policy_;
  Table byAddress_;
  Table byAccount_;
};

}  // namespace dm::host

#endif
