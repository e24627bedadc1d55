#pragma once

#include <functional>

#include "platform/ui/clock.h"

namespace dm::ui {

// A periodic timer on the application's clock, dispatched by the event loop (also
// inside modal loops). A new timer is enabled with an interval of 1000 ms and runs
// from its construction; it fires only while enabled with an interval above 0.
// Not copyable; destroying it stops it. UI thread only.
class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool enabled() const { return enabled_; }
  // Switching on starts a full period from now; switching off forgets the period.
  void setEnabled(bool on);
  Millis interval() const { return interval_; }
  // A changed interval starts the period anew from now; the same value changes nothing.
  void setInterval(Millis ms);

  // Raised once per period; the next period is counted from when the event fired.
  std::function<void(Timer&)> onTimer;

  // When the next event is due on the application clock; only meaningful while running().
  Millis due() const { return due_; }
  bool running() const { return enabled_ && interval_ > 0; }

 private:
  friend class Application;
  void restart();
  void fire(Millis now);

  bool enabled_ = true;
  Millis interval_ = 1000;
  Millis due_ = 0;
  unsigned long long sequence_ = 0;  // orders timers due at the same moment
};

}  // namespace dm::ui
