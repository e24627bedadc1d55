#pragma once

#include <cstdint>

// The one clock that timers, modal loops and sound waits run on, below the UI
// and the sound service so that both can use it.
namespace dm::clk {

// Milliseconds on the clock; only differences between two readings mean anything.
using Millis = std::int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  // Blocks the calling thread for `ms`: sleeps on a real clock, moves a virtual one
  // forward without dispatching anything (a waited sound is such a block).
  virtual void block(Millis ms) = 0;
  // A virtual clock moves only when told to: the event loop then moves it from
  // one timer's due time to the next instead of sleeping.
  virtual bool isVirtual() const { return false; }
  // Moves a virtual clock to `ms` (never backwards); a real clock ignores it.
  virtual void moveTo(Millis) {}
};

// Steady real time.
class RealClock final : public Clock {
 public:
  Millis now() const override;
  void block(Millis ms) override;
};

// A clock that only moves when told to, for tests.
class VirtualClock final : public Clock {
 public:
  Millis now() const override { return now_; }
  void block(Millis ms) override { now_ += ms > 0 ? ms : 0; }
  bool isVirtual() const override { return true; }
  void moveTo(Millis ms) override { now_ = ms > now_ ? ms : now_; }

 private:
  Millis now_ = 0;
};

// Whether the process drives real devices (a display and a sound card) or keeps
// what it would show and play, for tests and programs without a display.
enum class Devices { Real, Recorded };

// The clock and devices of the process's event loop: set once by the UI when it
// chooses its backend; until then real time and real devices.
void install(Clock& clock, Devices devices);
Clock& processClock();
Devices processDevices();

}  // namespace dm::clk
