// `drawmaster play` as a newcomer runs it, on the SDL backend under Xvfb: the
// private host starts, the files arrive, the game window shows, a deal is
// clicked through SDL's event queue, and both windows are read back from the X
// server and saved as artefacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/png.h"
#include "tests/common/temp_dir.h"
#include "tests/dealdesk/plug/x_window.h"
#include "tests/e2e/display_run.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int differingPixels(const gfx::Picture& a, const gfx::Picture& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.at(x, y) != b.at(x, y);
  }
  return n;
}

// What xprop says of a window's Motif hints: "flags, functions, decorations, ...".
std::string motifHints(const char* display, std::uint64_t window, const fs::path& dir) {
  ChildProcess xprop({"/usr/bin/xprop", "-display", display, "-id", std::to_string(window), "_MOTIF_WM_HINTS"}, {},
                     dir / "xprop");
  xprop.wait(10s);
  const std::string out = xprop.out();
  const auto eq = out.find(" = ");
  return eq == std::string::npos ? out : out.substr(eq + 3, out.find('\n') - eq - 3);
}

TEST(XvfbPlayTest, PlayShowsBothWindowsAndADealClickedThroughSdl) {
  const char* display = std::getenv("DM_XVFB_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test, which starts Xvfb";
  TempDir dir;
  const fs::path script = dir.path() / "play.script";
  std::ofstream(script) << "wait game\nadvance 700\nprint windows\nsay before\npause\n"
                           "click DealOrDraw\nadvance 1500\nsay after\npause\nquit\n";
  auto process = startOnDisplay({"play", "--script", script.string()}, display, dir.path());
  ChildProcess& play = *process;
  ASSERT_TRUE(play.waitForLine("before", 60s)) << play.err();
  auto windows = windowsIn(play.out());
  ASSERT_TRUE(windows.count("terminal") && windows.count("game")) << play.out();
  const ShownWindow terminal = windows["terminal"], game = windows["game"];
  ASSERT_NE(terminal.x11, 0u);
  ASSERT_NE(game.x11, 0u);
  EXPECT_EQ(game.width, 492);
  EXPECT_EQ(game.height, 351);
  // The game window may be moved, nothing else: no buttons, no menu, no resizing.
  EXPECT_EQ(motifHints(display, game.x11, dir.path()), "0x3, 0x4, 0xa, 0x0, 0x0");
  // The terminal's: move, close and minimise, with its menu.
  EXPECT_EQ(motifHints(display, terminal.x11, dir.path()), "0x3, 0x2c, 0x3a, 0x0, 0x0");

  const gfx::Picture before = xScreenshot(display, game.x11, game.width, game.height);
  play.tell("go");
  ASSERT_TRUE(play.waitForLine("after", 30s)) << play.err();
  const gfx::Picture after = xScreenshot(display, game.x11, game.width, game.height);
  const gfx::Picture shell = xScreenshot(display, terminal.x11, terminal.width, terminal.height);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  ASSERT_FALSE(shell.empty());
  EXPECT_EQ(gfx::writePng(artefactDir() / "e2e-play-game.png", after), std::nullopt);
  EXPECT_EQ(gfx::writePng(artefactDir() / "e2e-play-terminal.png", shell), std::nullopt);

  // The deal turned the five card backs over: a large part of the card band changed.
  EXPECT_GT(differingPixels(before, after), 5 * 40 * 40);
  EXPECT_EQ(gfx::fromPixel(shell.at(4, 4)), gfx::rgb(20, 96, 56)) << "the terminal's title band";
  EXPECT_EQ(gfx::fromPixel(shell.at(4, 120)), gfx::rgb(192, 192, 192)) << "the terminal's face";

  play.tell("go");
  EXPECT_EQ(play.wait(30s), 0) << play.err();
  EXPECT_NE(play.err().find("client files delivered"), std::string::npos) << play.err();
}

}  // namespace
}  // namespace dm::test
