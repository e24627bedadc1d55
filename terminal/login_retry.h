// What the terminal does when the host answers a login with "not now": it
// waits as long as the host says, then sends the same login again, a bounded
// number of times. The one place that decides; a UI watches it through
// onChange (e.g. to count down to the next try).
#ifndef DM_TERMINAL_LOGIN_RETRY_H
#define DM_TERMINAL_LOGIN_RETRY_H

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "net/messages.h"

namespace dm::term {

class LoginRetry {
 public:
  // A host older than LoginRetry answers a busy login with LoginResult Busy
  // and no time: the terminal waits this long.
  static constexpr std::chrono::milliseconds kBusyWithoutTime{1000};
  // The host's time is taken, within these bounds.
  static constexpr std::chrono::milliseconds kShortest{50};
  static constexpr std::chrono::milliseconds kLongest{60000};

  struct State {
    bool waiting = false;                  // a try is due at `retryAt`, or out and not yet answered
    int tries = 0;                         // answers "not now" so far
    std::chrono::milliseconds retryAt{0};  // on the UI clock
    std::string text;                      // the host's line
  };

  explicit LoginRetry(int maxTries = 20) : maxTries_(maxTries) {}

  // The host said "not now" at `now`: the wait before the next try, or
  // nothing when the tries are used up.
  std::optional<std::chrono::milliseconds> answered(std::chrono::milliseconds now, const net::LoginRetry& answer);
  // The host has judged the login at last (accepted or refused).
  void settled();
  const State& state() const { return state_; }
  int maxTries() const { return maxTries_; }

  std::function<void(const State&)> onChange;

 private:
  void changed();

  int maxTries_;
  State state_;
};

}  // namespace dm::term

#endif
