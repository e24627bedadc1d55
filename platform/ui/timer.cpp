#include "platform/ui/timer.h"

#include "platform/ui/application.h"

namespace dm::ui {

Timer::Timer() {
  app().addTimer(*this);
  restart();
}

Timer::~Timer() { app().removeTimer(*this); }

void Timer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) restart();
}

void Timer::setInterval(Millis ms) {
  if (ms == interval_) return;
  interval_ = ms;
  restart();
}

void Timer::restart() { due_ = app().now() + interval_; }

void Timer::fire(Millis now) {
  // Counted before the handler runs, so a handler that changes the timer wins.
  due_ = now + interval_;
  if (onTimer) onTimer(*this);
}

}  // namespace dm::ui
