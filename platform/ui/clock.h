#pragma once

#include <cstdint>

namespace dm::ui {

// Milliseconds on the UI clock; only differences between two readings mean anything.
using Millis = std::int64_t;

// The one clock that timers, modal loops and sound waits run on. The SDL backend
// reads real time; the headless backend keeps a virtual time that tests advance.
class Clock {
public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  // Blocks the calling thread for `ms`: sleeps on a real clock, moves a virtual one
  // forward without dispatching anything (a waited sound is such a block).
  virtual void block(Millis ms) = 0;
};

}  // namespace dm::ui
