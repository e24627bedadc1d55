#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/form.h"

// What tests and tools need to know of the SDL backend's real windows.
namespace dm::ui::sdl {

// The X11 window that shows a form, or 0 (not shown, not on X11, not the SDL backend).
std::uint64_t x11Window(const Form& form);
// The SDL window id of a form, or 0; events pushed with it reach that form.
std::uint32_t windowId(const Form& form);

}  // namespace dm::ui::sdl
