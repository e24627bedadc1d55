// dealdesk.dll on the real SDL backend under Xvfb: the window as the X server
// shows it, a deal clicked through SDL's own event queue, and a screenshot read
// back from the X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/plug_message.h"
#include "platform/gfx/png.h"
#include "platform/sound/sound.h"
#include "platform/ui/sdl/sdl.h"
#include "platform/ui/sdl/sdl_input.h"
#include "platform/ui/ui.h"
#include "tests/dealdesk/plug/dealdesk_library.h"
#include "tests/dealdesk/plug/test_terminal.h"
#include "tests/dealdesk/plug/x_window.h"
#include "tests/platform/sound/wave_file.h"

namespace dm {
namespace {

using test::DealdeskLibrary;
using test::TestTerminal;

constexpr uint32_t kInst = 3;

// Runs the loop until `done` holds or `limitMs` of real time have passed. A
// timer of its own wakes the loop, since the game's timer stops at a deal.
bool pumpFor(const std::function<bool()>& done, ui::Millis limitMs) {
  const ui::Millis deadline = ui::app().now() + limitMs;
  ui::Timer wake;
  wake.setInterval(20);
  wake.onTimer = [](ui::Timer&) {};
  ui::app().pumpUntil([&] { return done() || ui::app().now() >= deadline; });
  return done();
}

void settle(ui::Millis ms) {
  const ui::Millis until = ui::app().now() + ms;
  pumpFor([&] { return ui::app().now() >= until; }, ms + 100);
}

TEST(DealdeskSdlTest, ADealClickedThroughSdlShowsOnTheXServer) {
  const char* display = std::getenv("DM_XVFB_DISPLAY");
  if (!display || !*display) {
    GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test, which starts Xvfb";
  }
  setenv("DISPLAY", display, 1);
  ASSERT_TRUE(ui::selectBackend(ui::BackendKind::Sdl));
  snd::selectBackend(snd::BackendKind::Recording);
  snd::setSounds(snd::test::wavesIn(DM_SOUNDS_DIR));
  ASSERT_EQ(DealdeskLibrary::instance().error(), "");
  auto& lib = DealdeskLibrary::instance();
  TestTerminal::instance().reset();

  ASSERT_EQ(lib.PLUGINIT(kInst, 0), 1);
  auto* game = static_cast<ui::Form*>(TestTerminal::instance().instanceData(kInst));
  ASSERT_NE(game, nullptr);
  const Uint32 id = ui::sdl::windowId(*game);
  ASSERT_NE(id, 0u);
  settle(300);

  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(id), &w, &h);
  EXPECT_EQ(w, 492);
  EXPECT_EQ(h, 351);
  EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(id)), "Drawmaster");

  const uint64_t xWindow = ui::sdl::x11Window(*game);
  ASSERT_NE(xWindow, 0u);
  std::optional<test::XWindowState> state = test::xWindowState(display, xWindow);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->width, 492);
  EXPECT_EQ(state->height, 351);
  EXPECT_TRUE(state->viewable);

  lib.PLUGPROCESS(kInst);
  auto* pot = dynamic_cast<ui::Label*>(game->findControl("Pot"));
  ASSERT_NE(pot, nullptr);
  EXPECT_EQ(pot->caption(), "200");
  const ui::Point dealButton{96 + 48, 152 + 20};
  ui::sdl::pushLeftClick(*game, dealButton);
  EXPECT_TRUE(pumpFor([&] { return pot->caption() == "190"; }, 5000));
  const ui::Point thirdCard{208 + 35, 8 + 48};
  ui::sdl::pushLeftClick(*game, thirdCard);
  ui::Control* hold3 = game->findControl("Hold3");
  EXPECT_TRUE(pumpFor([&] { return hold3->visible(); }, 2000));
  settle(300);

  gfx::Picture shown = test::xScreenshot(display, xWindow, 492, 351);
  ASSERT_FALSE(shown.empty());
  const char* artefacts = std::getenv("DM_ARTIFACTS");
  const std::filesystem::path file =
      std::filesystem::path(artefacts && *artefacts ? artefacts : ".") / "dealdesk_sdl.png";
  EXPECT_EQ(gfx::writePng(file, shown), std::nullopt) << file;

  // The X server shows exactly what the window painted.
  const gfx::Canvas& painted = game->surface();
  int differing = 0;
  for (int yy = 0; yy < 351; ++yy) {
    for (int xx = 0; xx < 492; ++xx) {
      differing += gfx::fromPixel(shown.at(xx, yy)) != painted.pixel(xx, yy);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(gfx::fromPixel(shown.at(200, 60)), gfx::clBlack) << "the card band";
  EXPECT_EQ(gfx::fromPixel(shown.at(4, 200)), gfx::rgb(192, 192, 192)) << "the window's face";

  lib.PLUGDESTROY(kInst);
  TestTerminal::instance().reset();
}

}  // namespace
}  // namespace dm

// SDL's video start-up leaves a buffer of the system's D-Bus library behind on
// purpose; the leak checker of sanitizer builds is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
