/*
 * Counts the host's "not now" answers, works out each wait and reports every state change through
 * onChange.
 */
#include "terminal/login_retry.h"

#include <algorithm>

namespace dm::term {

std::optional<std::chrono::milliseconds> LoginRetry::answered(std::chrono::milliseconds now,
                                                              const net::LoginRetry& answer) {
  ++state_.tries;
  state_.text = answer.text;
  // The count already includes this answer: with a maximum of 20, the 21st ends the waiting.
  if (state_.tries > maxTries_) {
    state_.waiting = false;
    changed();
    return std::nullopt;
  }
  // An answer of 10 ms becomes 50, and 120000 becomes 60000.
  std::chrono::milliseconds wait = std::clamp(std::chrono::milliseconds(answer.retryAfterMs), kShortest, kLongest);
  state_.waiting = true;
  state_.retryAt = now + wait;
  changed();
  return wait;
}

void LoginRetry::settled() {
  state_.waiting = false;
  changed();
}

void LoginRetry::changed() {
  if (onChange) onChange(state_);
}

}  // namespace dm::term
