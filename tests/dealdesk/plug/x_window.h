// What the X server itself shows of a window, kept apart from the tests because
// Xlib's macros (None, Status, ...) clash with other headers.
#ifndef DM_TESTS_DEALDESK_PLUG_X_WINDOW_H
#define DM_TESTS_DEALDESK_PLUG_X_WINDOW_H

#include <cstdint>
#include <optional>

#include "platform/gfx/picture.h"

namespace dm::test {

struct XWindowState {
  int width = 0;
  int height = 0;
  bool viewable = false;  // mapped, and so are its parents
  int x = 0, y = 0;       // top-left pixel on the screen
};

// The window's size and map state on `display`; nothing when either cannot be reached.
std::optional<XWindowState> xWindowState(const char* display, std::uint64_t window);

// The whole screen's pixels; empty on failure.
gfx::Picture xScreenshot(const char* display);

// The window's pixels as the X server holds them; empty on failure.
gfx::Picture xScreenshot(const char* display, std::uint64_t window, int width, int height);

}  // namespace dm::test

#endif
