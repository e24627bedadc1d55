// `drawmaster play` as a newcomer runs it, on the SDL backend under Xvfb: the
// private host starts, the files arrive, the game window shows, a deal is
// clicked through SDL's event queue, and both windows are read back from the X
// server and saved as artefacts.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/png.h"
#include "tests/common/temp_dir.h"
#include "tests/dealdesk/plug/x_window.h"
#include "tests/e2e/display_run.h"
#include "tests/e2e/loopback_world.h"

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
  ASSERT_TRUE(play.waitForLine("before", 60s)) << play.stuckReport();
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

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The times (CLOCK_MONOTONIC, ms) of the "first frame of" lines the windows
// write with DM_REPORT_FIRST_FRAME=1, in the order they came.
std::vector<long long> firstFramesIn(const std::string& err) {
  std::vector<long long> at;
  for (const auto& line : linesStartingWith(err, "dm::ui: first frame of ")) {
    const auto mark = line.rfind(" at ");
    if (mark != std::string::npos) at.push_back(std::atoll(line.c_str() + mark + 4) / 1000);
  }
  return at;
}

// The private host starts beside the window: with a host that takes seconds
// to listen, the terminal's window is on the screen long before, and the game
// window comes once the host is there.
TEST(XvfbPlayTest, TheWindowIsShownWhileASlowPrivateHostIsStillStarting) {
  const char* display = std::getenv("DM_XVFB_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test, which starts Xvfb";
  constexpr long long kHostDelayMs = 3000;
  TempDir dir;
  const fs::path slowHost = dir.path() / "slow-host";
  std::ofstream(slowHost) << "#!/bin/sh\n[ \"$1\" = serve ] && sleep " << kHostDelayMs / 1000 << "\nexec "
                          << DM_HOST_PROGRAM << " \"$@\"\n";
  fs::permissions(slowHost, fs::perms::owner_all);
  const fs::path script = dir.path() / "play.script";
  std::ofstream(script) << "wait game\nquit\n";
  const long long start = monotonicMs();
  auto play = startOnDisplay({"play", "--script", script.string(), "--host-program", slowHost.string()}, display,
                             dir.path(), {{"DM_REPORT_FIRST_FRAME", "1"}});
  ASSERT_EQ(play->wait(60s), 0) << play->stuckReport();
  const auto frames = firstFramesIn(play->err());
  ASSERT_EQ(frames.size(), 2u) << play->err();
  EXPECT_LT(frames[0] - start, kHostDelayMs) << "the terminal's window waited for the host";
  EXPECT_GE(frames[1] - start, kHostDelayMs) << "the game window came before the host could listen";
}

}  // namespace
}  // namespace dm::test
