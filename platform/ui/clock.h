#pragma once

#include "platform/clock/clock.h"

// The UI runs on the process clock of platform/clock; these are its names here.
namespace dm::ui {

using clk::Clock;
using clk::Millis;

}  // namespace dm::ui
