/*
 * Keeps the process's clock and device choice, with steady real time until a clock is installed.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <thread>

namespace dm::clk {

namespace {

struct Installed {
  Clock* clock = nullptr;
  Devices devices = Devices::Real;
};

Installed& installed() {
  static Installed i;
  return i;
}

}  // namespace

Millis RealClock::now() const {
  using namespace std::chrono;
  // Steady time ignores changes to the system's date, so differences between readings hold.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::block(Millis ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Only the clock's address is kept, so it must outlive its use through processClock().
void install(Clock& clock, Devices devices) { installed() = {&clock, devices}; }

Clock& processClock() {
  static RealClock fallback;
  return installed().clock ? *installed().clock : fallback;
}

Devices processDevices() { return installed().devices; }

}  // namespace dm::clk
