// The terminal's windows as a player meets them on screens of their own
// (Xvfb, SDL backend, input through SDL's event queue): where the windows go
// at common screen sizes. Screenshots go to $DM_ARTIFACTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/png.h"
#include "tests/common/temp_dir.h"
#include "tests/dealdesk/plug/x_window.h"
#include "tests/e2e/display_run.h"
#include "tests/e2e/virtual_screen.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool displayTestsWanted() {
  const char* display = std::getenv("DM_XVFB_DISPLAY");
  return display && *display;
}

gfx::Rect onScreen(const std::string& display, const ShownWindow& w) {
  auto state = xWindowState(display.c_str(), w.x11);
  if (!state || !state->viewable) return {};
  return gfx::Rect::sized(state->x, state->y, state->width, state->height);
}

std::string text(const gfx::Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST(XvfbTerminalTest, TheTerminalNeverCoversTheCentredGameWindow) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{800, 600}, Size{1366, 768}, Size{1920, 1080}}) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    TempDir dir;
    VirtualScreen screen(size.width, size.height, dir.path() / "xvfb");
    ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
    const fs::path script = dir.path() / "place.script";
    std::ofstream(script) << "wait game\nadvance 500\nprint windows\nsay placed\npause\nquit\n";
    auto terminal = startOnDisplay({"play", "--script", script.string()}, screen.display(), dir.path());
    ASSERT_TRUE(terminal->waitForLine("placed", 60s)) << terminal->err();
    auto windows = windowsIn(terminal->out());
    const gfx::Rect game = onScreen(screen.display(), windows["game"]);
    const gfx::Rect shell = onScreen(screen.display(), windows["terminal"]);
    ASSERT_EQ(game.width(), 492);
    ASSERT_EQ(game.height(), 351);
    EXPECT_EQ(game.left, (size.width - 492) / 2) << "the game window is centred";
    EXPECT_EQ(game.top, (size.height - 351) / 2) << "the game window is centred";
    ASSERT_FALSE(shell.empty()) << "the terminal is shown at this size";
    EXPECT_TRUE(shell.intersected(game).empty()) << "terminal " << text(shell) << " game " << text(game);
    EXPECT_EQ(shell.intersected({0, 0, size.width, size.height}), shell) << "on the screen: " << text(shell);
    EXPECT_EQ(gfx::writePng(artefactDir() / ("placement-" + name + ".png"), xScreenshot(screen.display().c_str())),
              std::nullopt);
    terminal->tell("go");
    EXPECT_EQ(terminal->wait(30s), 0) << terminal->err();
  }
}

}  // namespace
}  // namespace dm::test
