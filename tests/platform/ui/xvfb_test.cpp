#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/gfx/png.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/sdl/sdl.h"
#include "platform/ui/sdl/sdl_input.h"
#include "tests/platform/ui/sample_form.h"

namespace dm::ui::test {
namespace {

// What the X server shows in a window, as direct colours.
std::vector<std::int32_t> grab(Display* d, std::uint64_t window, int w, int h) {
  std::vector<std::int32_t> out;
  XImage* img = XGetImage(d, static_cast<Window>(window), 0, 0, w, h, AllPlanes, ZPixmap);
  if (!img) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      out.push_back(gfx::rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  XDestroyImage(img);
  return out;
}

// Runs the real loop for a while (the window system needs time to map and draw);
// no timer runs, so this also shows that pumpFor sleeps to its end on its own.
void pumpFor(std::chrono::milliseconds span) {
  const auto start = std::chrono::steady_clock::now();
  app().pumpFor(span.count());
  EXPECT_GE(std::chrono::steady_clock::now() - start, span - std::chrono::milliseconds(1))
      << "the clock counts whole ms";
}

// Each test on the SDL backend under the X server the run gave.
class Xvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::getenv("DM_XVFB_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set (./run test starts Xvfb)";
    setenv("DISPLAY", display, 1);
    ASSERT_TRUE(selectBackend(BackendKind::Sdl));
    ASSERT_EQ(app().backendKind(), BackendKind::Sdl) << "SDL could not open " << display;
  }
  const char* display = nullptr;
};

TEST_F(Xvfb, AFormOnTheSdlBackendIsClickedThroughSdlEventsAndLooksAsItDoesHeadless) {
  SampleForm form;
  form.show();
  pumpFor(std::chrono::milliseconds(200));
  const std::uint32_t id = sdl::windowId(form);
  ASSERT_NE(id, 0u);
  const Point at = form.button->toForm({20, 10});
  sdl::pushLeftClick(form, at);
  app().pumpUntil([&] { return form.clicks > 0; });
  EXPECT_EQ(form.clicks, 1);
  EXPECT_EQ(form.label->caption(), "Pressed");
  pumpFor(std::chrono::milliseconds(200));

  // Work posted from another thread wakes SDL's wait; the timer only bounds a failure.
  Timer fallback;
  fallback.setInterval(5000);
  const auto before = std::chrono::steady_clock::now();
  bool arrived = false;
  std::thread network([&arrived] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    app().post([&arrived] { arrived = true; });
  });
  app().pumpUntil([&] { return arrived; });
  network.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "the post woke the loop";

  const auto dump = std::filesystem::path(::testing::TempDir()) / "sample_headless.dump";
  const std::string command = std::string(DM_RENDER_SAMPLE) + " " + dump.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int w = 0;
  int h = 0;
  std::vector<std::int32_t> expected;
  ASSERT_TRUE(readDump(dump, w, h, expected));
  ASSERT_EQ(w, form.width());
  ASSERT_EQ(h, form.height());

  Display* x = XOpenDisplay(display);
  ASSERT_NE(x, nullptr);
  // A window not yet viewable makes XGetImage fail; Xlib's default handler would exit.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::uint64_t window = sdl::x11Window(form);
  ASSERT_NE(window, 0u);
  std::vector<std::int32_t> shown;
  // The server may still be drawing; a few tries settle it.
  for (int attempt = 0; attempt < 20; ++attempt) {
    shown = grab(x, window, w, h);
    if (shown == expected) break;
    pumpFor(std::chrono::milliseconds(100));
  }
  XCloseDisplay(x);
  gfx::Picture screenshot(w, h);
  for (int yy = 0; yy < h && !shown.empty(); ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const auto c = shown[static_cast<std::size_t>(yy) * w + xx];
      screenshot.at(xx, yy) = gfx::pixelOf(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  gfx::writePng(headless::artefactDir() / "ui_sample_sdl.png", screenshot);
  ASSERT_EQ(shown.size(), expected.size());
  int differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
  EXPECT_EQ(differing, 0) << "pixels that differ between the X server's window and the headless rendering";
}

// A repaint of part of the window sends the X server that part alone, painted
// as the form painted it (each window pixel as scale x scale screen pixels):
// what X drew over the rest of the window stays.
class XvfbAtScale : public Xvfb, public ::testing::WithParamInterface<int> {};

TEST_P(XvfbAtScale, ARepaintSendsTheXServerOnlyThePartThatChanged) {
  const int scale = GetParam();
  app().setScale(scale);
  SampleForm form;
  form.show();
  pumpFor(std::chrono::milliseconds(200));
  Display* x = XOpenDisplay(display);
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto window = static_cast<Window>(sdl::x11Window(form));
  ASSERT_NE(window, 0u);
  const int w = form.width() * scale, h = form.height() * scale;
  // Magenta over the whole window, behind SDL's back.
  constexpr std::int32_t kMarker = 0xFF00FF;
  GC gc = XCreateGC(x, window, 0, nullptr);
  XSetForeground(x, gc, 0xFF00FF);
  XFillRectangle(x, window, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(x, gc);
  XSync(x, False);

  form.label->setCaption("Not pressed at all");
  const Rect part = form.dirtyRect();
  ASSERT_FALSE(part.empty());
  ASSERT_LT(part.width() * part.height(), form.width() * form.height() / 4) << "a small part changed";
  app().processPaints();

  const std::vector<std::int32_t> shown = grab(x, window, w, h);
  XCloseDisplay(x);
  app().setScale(1);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(w) * h);
  const gfx::Canvas& painted = form.surface();
  int wrongInside = 0, wrongOutside = 0;
  for (int y = 0; y < h; ++y)
    for (int xx = 0; xx < w; ++xx) {
      const std::int32_t got = shown[static_cast<std::size_t>(y) * w + xx];
      const gfx::Pixel p = painted.pixels()[y / scale * painted.stride() + xx / scale];
      if (part.contains({xx / scale, y / scale}))
        wrongInside += got != gfx::rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      else
        wrongOutside += got != kMarker;
    }
  EXPECT_EQ(wrongInside, 0) << "pixels of the repainted part that the X server does not show as painted";
  EXPECT_EQ(wrongOutside, 0) << "pixels outside the repainted part that were sent again";
}

INSTANTIATE_TEST_SUITE_P(Scales, XvfbAtScale, ::testing::Values(1, 2));

}  // namespace
}  // namespace dm::ui::test
