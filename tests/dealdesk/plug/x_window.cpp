/*
 * Asks the X server directly for a window's size, map state and place, and reads pixels back into
 * a Picture. Each function opens its own connection, which DisplayPtr closes on return. The
 * whole-screen capture looks up the root window and its size, then hands over to the per-window
 * capture, which connects again.
 */
#include "tests/dealdesk/plug/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace dm::test {

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr open(const char* display) { return DisplayPtr(XOpenDisplay(display), XCloseDisplay); }

// The shift that brings a channel mask's lowest bit to bit 0.
int shiftOf(unsigned long mask) {
  // A mask of 0xFF00 is shifted eight times before bit 0 is set, giving 8. A zero mask skips the
  // loop and gives 0.
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

std::optional<XWindowState> xWindowState(const char* display, std::uint64_t window) {
  DisplayPtr x = open(display);
  XWindowAttributes attributes{};
  if (!x || !XGetWindowAttributes(x.get(), static_cast<Window>(window), &attributes)) {
    return std::nullopt;
  }
  int left = 0, top = 0;
  Window child = 0;
  // The attributes hold a position relative to the parent, so the window's own origin is
  // translated to root coordinates instead.
  XTranslateCoordinates(x.get(), static_cast<Window>(window), attributes.root, 0, 0, &left, &top, &child);
  return XWindowState{attributes.width, attributes.height, attributes.map_state == IsViewable, left, top};
}

gfx::Picture xScreenshot(const char* display) {
  DisplayPtr x = open(display);
  if (!x) return {};
  Screen* screen = DefaultScreenOfDisplay(x.get());
  return xScreenshot(display, RootWindowOfScreen(screen), WidthOfScreen(screen), HeightOfScreen(screen));
}

gfx::Picture xScreenshot(const char* display, std::uint64_t window, int width, int height) {
  DisplayPtr x = open(display);
  if (!x) return {};
  XImage* image = XGetImage(x.get(), static_cast<Window>(window), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  gfx::Picture picture(width, height);
  // Channel places depend on the visual: with a red mask of 0xFF0000 the shift is 16, and pixel
  // 0x123456 gives red 0x12.
  const int r = shiftOf(image->red_mask), g = shiftOf(image->green_mask), b = shiftOf(image->blue_mask);
  for (int y = 0; y < height; ++y) {
    for (int xx = 0; xx < width; ++xx) {
      const unsigned long p = XGetPixel(image, xx, y);
      picture.at(xx, y) = gfx::pixelOf(static_cast<uint8_t>((p & image->red_mask) >> r),
                                       static_cast<uint8_t>((p & image->green_mask) >> g),
                                       static_cast<uint8_t>((p & image->blue_mask) >> b));
    }
  }
  // The image belongs to the caller and is not covered by DisplayPtr.
  XDestroyImage(image);
  return picture;
}

}  // namespace dm::test
