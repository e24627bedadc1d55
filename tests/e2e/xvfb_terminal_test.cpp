// The terminal's windows as a player meets them (Xvfb, SDL backend, input
// through SDL's event queue): where the windows go on screens of common sizes,
// what the window says when something goes wrong, the login form. Screenshots
// go to $DM_ARTIFACTS.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/png.h"
#include "tests/common/temp_dir.h"
#include "tests/dealdesk/plug/x_window.h"
#include "tests/e2e/display_run.h"
#include "tests/e2e/fake_host.h"
#include "tests/e2e/loopback_world.h"
#include "tests/e2e/virtual_screen.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An unset variable and an empty one both count as no display. The tests that start a
// VirtualScreen of their own ask this too, so one variable switches the whole suite on or off.
bool displayTestsWanted() {
  const char* display = std::getenv("DM_XVFB_DISPLAY");
  return display && *display;
}

// Asks the X server where the window really is instead of relying on what the terminal printed. A
// window that is unknown or not viewable gives an empty rectangle, so callers must check for
// emptiness or size before an overlap check means anything.
gfx::Rect onScreen(const std::string& display, const ShownWindow& w) {
  auto state = xWindowState(display.c_str(), w.x11);
  if (!state || !state->viewable) return {};
  return gfx::Rect::sized(state->x, state->y, state->width, state->height);
}

// Writes the two corners for failure messages: the game window centred on 800 x 600 reads
// (154,124)-(646,475), right and bottom being one past the last pixel.
std::string text(const gfx::Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Runs the program once for each screen size, each time on a fresh X server and folder, and
// measures both windows while the script stands at its pause. A failed ASSERT leaves the whole
// test, so the sizes after it are not tried.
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
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the child starts. The pause keeps the windows up while they are measured; without it,
    // quit would take them away.
    std::ofstream(script) << "wait game\nadvance 500\nprint windows\nsay placed\npause\nquit\n";
    auto terminal = startOnDisplay({"play", "--script", script.string()}, screen.display(), dir.path());
    ASSERT_TRUE(terminal->waitForLine("placed", 60s)) << terminal->stuckReport();
    auto windows = windowsIn(terminal->out());
    const gfx::Rect game = onScreen(screen.display(), windows["game"]);
    const gfx::Rect shell = onScreen(screen.display(), windows["terminal"]);
    // The centring sums below use 492 and 351, so a wrong size, or the empty rectangle of a hidden
    // window, stops the test here.
    ASSERT_EQ(game.width(), 492);
    ASSERT_EQ(game.height(), 351);
    // Integer division rounds down: on 1366 x 768 the expected corner is 874 / 2 = 437 and 417 / 2
    // = 208.
    EXPECT_EQ(game.left, (size.width - 492) / 2) << "the game window is centred";
    EXPECT_EQ(game.top, (size.height - 351) / 2) << "the game window is centred";
    // An empty rectangle overlaps nothing, so without this check a hidden terminal would pass the
    // next one.
    ASSERT_FALSE(shell.empty()) << "the terminal is shown at this size";
    EXPECT_TRUE(shell.intersected(game).empty()) << "terminal " << text(shell) << " game " << text(game);
    // Cutting the rectangle to the screen leaves it unchanged just when no part of it hangs over
    // an edge.
    EXPECT_EQ(shell.intersected({0, 0, size.width, size.height}), shell) << "on the screen: " << text(shell);
    // writePng gives back a problem if there is one, so nullopt means the picture was written.
    EXPECT_EQ(gfx::writePng(artefactDir() / ("placement-" + name + ".png"), xScreenshot(screen.display().c_str())),
              std::nullopt);
    // Any line ends the pause; the script then reaches quit, and the program should exit with 0.
    terminal->tell("go");
    EXPECT_EQ(terminal->wait(30s), 0) << terminal->err();
  }
}

// A terminal of `who` on the shared display, connecting to the world's host.
std::unique_ptr<ChildProcess> connectOnDisplay(LoopbackWorld& world, const std::string& passwordFile,
                                               const std::string& script, const fs::path& dir) {
  // The script lives in the caller's folder, which has to stay until the child has read it.
  const fs::path scriptFile = dir / "trouble.script";
  std::ofstream(scriptFile) << script;
  // The callers have passed displayTestsWanted() by now, so getenv does not give null here.
  return startOnDisplay({"connect", "127.0.0.1:" + std::to_string(world.port()), "--user", "alice", "--password-file",
                         passwordFile, "--script", scriptFile.string()},
                        std::getenv("DM_XVFB_DISPLAY"), dir);
}

// For windows on the shared display, at the size held in the ShownWindow. A window on a
// VirtualScreen has to be captured through that screen's own display name, as the 2x test does.
gfx::Picture windowShot(const ShownWindow& w) {
  return xScreenshot(std::getenv("DM_XVFB_DISPLAY"), w.x11, w.width, w.height);
}

// The password file is readable but holds the wrong password, so the refusal comes from the host.
// The test checks the same failure in three places: the printed trouble text, the window itself,
// and the exit code with its line on stderr.
TEST(XvfbTerminalTest, AWrongPasswordIsShownInTheWindowWithRetryAndQuit) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  LoopbackWorld world;
  world.prepareHost();
  world.startHost();
  TempDir dir;
  const fs::path wrong = dir.path() / "wrong.password";
  std::ofstream(wrong) << "not-alices-password\n";
  auto terminal = connectOnDisplay(world, wrong.string(),
                                   "wait trouble\nadvance 300\nprint trouble\nprint windows\nsay shown\npause\n"
                                   "click-terminal quit\n",
                                   dir.path());
  ASSERT_TRUE(terminal->waitForLine("shown", 60s)) << terminal->stuckReport();
  const std::string out = terminal->out();
  EXPECT_NE(out.find("trouble Wrong user name or password"), std::string::npos) << out;
  EXPECT_NE(out.find("advice The host did not accept them"), std::string::npos) << out;
  auto windows = windowsIn(out);
  ASSERT_TRUE(windows.count("terminal")) << out;
  // The login never succeeded, so no game window may have been opened.
  EXPECT_FALSE(windows.count("game"));
  const gfx::Picture shot = windowShot(windows["terminal"]);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(gfx::writePng(artefactDir() / "trouble-wrong-password.png", shot), std::nullopt);
  terminal->tell("go");
  EXPECT_EQ(terminal->wait(30s), 1) << terminal->err();
  // The program's own lines (a sanitizer build adds its report after them).
  const auto lines = linesStartingWith(terminal->err(), "drawmaster: ");
  // back() on an empty vector is undefined, so this has to stop the test first.
  ASSERT_FALSE(lines.empty()) << terminal->err();
  EXPECT_EQ(lines.back(), "drawmaster: login refused: wrong user name or password") << "one line for scripts";
  // The check above covers just the last line; this one makes sure the refusal was not reported
  // twice.
  EXPECT_EQ(linesStartingWith(terminal->err(), "drawmaster: login refused").size(), 1u) << terminal->err();
}

TEST(XvfbTerminalTest, AHostThatDropsMidGameIsShownInTheWindow) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  LoopbackWorld world;
  world.prepareHost();
  world.startHost();
  TempDir dir;
  // Two pauses split the script: the first holds the running game while the test stops the host,
  // the second holds the trouble window for its picture.
  auto terminal = connectOnDisplay(world, world.passwordFile("alice"),
                                   "wait game\nclick DealOrDraw\nadvance 500\nsay playing\npause\n"
                                   "wait trouble\nadvance 300\nprint trouble\nprint windows\nsay shown\npause\n"
                                   "click-terminal quit\n",
                                   dir.path());
  ASSERT_TRUE(terminal->waitForLine("playing", 60s)) << terminal->stuckReport();
  // The host must go after "playing" and before "go": earlier there would be no game to interrupt,
  // and later the script would already be waiting for trouble.
  world.stopHost();
  terminal->tell("go");
  ASSERT_TRUE(terminal->waitForLine("shown", 30s)) << terminal->stuckReport();
  const std::string out = terminal->out();
  EXPECT_NE(out.find("trouble The connection to the host was lost"), std::string::npos) << out;
  auto windows = windowsIn(out);
  ASSERT_TRUE(windows.count("terminal")) << out;
  EXPECT_FALSE(windows.count("game")) << "the game window went with the link";
  const gfx::Picture shot = windowShot(windows["terminal"]);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(gfx::writePng(artefactDir() / "trouble-host-dropped.png", shot), std::nullopt);
  terminal->tell("go");
  EXPECT_EQ(terminal->wait(30s), 1) << terminal->err();
}

TEST(XvfbTerminalTest, TheLoginFormRemembersHostAndUserButNeverThePassword) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  LoopbackWorld world;
  world.prepareHost();
  world.startHost();
  TempDir dir;
  const std::string host = "127.0.0.1:" + std::to_string(world.port());
  // The program has to look for its settings under this folder's home/config for the test to work;
  // the check on the printed login line would fail otherwise.
  const fs::path remembered = dir.path() / "home" / "config" / "drawmaster" / "last-login";
  // An ofstream does not create missing folders.
  fs::create_directories(remembered.parent_path());
  std::ofstream(remembered) << "host = " << host << "\nuser = alice\n";
  const fs::path script = dir.path() / "login.script";
  // The pause falls between typing and Enter, so the picture shows the filled form before it is
  // sent.
  std::ofstream(script)
      << "wait login\nprint login\ntype terminal alice-secret-1\nadvance 300\nprint windows\nsay typed\npause\n"
         "key terminal enter\nwait game\nsay playing\nquit\n";
  // No host and no password file: as a desktop launcher starts it.
  auto terminal = startOnDisplay({"connect", "--script", script.string()}, std::getenv("DM_XVFB_DISPLAY"), dir.path());
  ASSERT_TRUE(terminal->waitForLine("typed", 60s)) << terminal->stuckReport();
  // Host and user were not given on the command line, so they can only have come from the
  // remembered file.
  EXPECT_NE(terminal->out().find("login " + host + " alice"), std::string::npos) << terminal->out();
  auto windows = windowsIn(terminal->out());
  ASSERT_TRUE(windows.count("terminal"));
  const gfx::Picture shot = windowShot(windows["terminal"]);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(gfx::writePng(artefactDir() / "login-form.png", shot), std::nullopt);
  terminal->tell("go");
  ASSERT_TRUE(terminal->waitForLine("playing", 60s)) << terminal->stuckReport();
  EXPECT_EQ(terminal->wait(30s), 0) << terminal->err();
  // Read after the program has exited, so anything it saves on login or on quitting is already in
  // the file. Searching for "secret" finds the typed password alice-secret-1 even inside a longer
  // line.
  const std::string kept = readText(remembered);
  EXPECT_NE(kept.find("user = alice"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("secret"), std::string::npos) << "the password is never kept: " << kept;
}

// Every 2 x 2 block of the picture is one colour: each window pixel became
// four screen pixels, nothing blended.
bool nearestNeighbourAt2x(const gfx::Picture& p) {
  // Steps from block to block; the + 1 bounds keep every read inside the picture and leave out an
  // odd last row or column. An empty picture would pass, so the caller checks for that first.
  for (int y = 0; y + 1 < p.height(); y += 2) {
    for (int x = 0; x + 1 < p.width(); x += 2) {
      const auto c = p.at(x, y);
      if (p.at(x + 1, y) != c || p.at(x, y + 1) != c || p.at(x + 1, y + 1) != c) return false;
    }
  }
  return true;
}

TEST(XvfbTerminalTest, ADenseScreenGetsEveryWindowAt2xWithTheMouseMappedBack) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  TempDir dir;
  // The extra argument, 192, is what sets this screen apart from the 1920 x 1080 one in the
  // placement test, where the game window measures 492 x 351.
  VirtualScreen screen(1920, 1080, dir.path() / "xvfb", 192);
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  const fs::path script = dir.path() / "scale.script";
  std::ofstream(script) << "wait game\nadvance 500\nclick DealOrDraw\nadvance 1000\nclick CardDeck3\nadvance 500\n"
                           "print holds\nprint windows\nsay shown\npause\nquit\n";
  auto terminal = startOnDisplay({"play", "--script", script.string()}, screen.display(), dir.path());
  ASSERT_TRUE(terminal->waitForLine("shown", 60s)) << terminal->stuckReport();
  const std::string out = terminal->out();
  // One digit for each card from the left, so 00100 is the third card alone. A click not mapped
  // back from screen to window pixels would miss it.
  EXPECT_NE(out.find("holds 00100"), std::string::npos) << "the click at 2x reached CardDeck3: " << out;
  auto windows = windowsIn(out);
  const gfx::Rect game = onScreen(screen.display(), windows["game"]);
  const gfx::Rect shell = onScreen(screen.display(), windows["terminal"]);
  EXPECT_EQ(game.width(), 2 * 492);
  EXPECT_EQ(game.height(), 2 * 351);
  EXPECT_EQ(shell.width(), 2 * 460);
  EXPECT_TRUE(shell.intersected(game).empty()) << "terminal " << text(shell) << " game " << text(game);
  // Captured at the size measured on the screen, so the block check covers all 984 x 702 pixels.
  const gfx::Picture shot = xScreenshot(screen.display().c_str(), windows["game"].x11, game.width(), game.height());
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(nearestNeighbourAt2x(shot));
  EXPECT_EQ(gfx::writePng(artefactDir() / "scale-2x-game.png", shot), std::nullopt);
  EXPECT_EQ(gfx::writePng(artefactDir() / "scale-2x-screen.png", xScreenshot(screen.display().c_str())), std::nullopt);
  terminal->tell("go");
  EXPECT_EQ(terminal->wait(30s), 0) << terminal->err();
}

TEST(XvfbTerminalTest, AWholeHandPlayedWithTheKeyboard) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  TempDir dir;
  const fs::path script = dir.path() / "keys.script";
  // There is no pause, as nothing is looked at from outside: the printed lines tell the whole
  // story once the program has ended.
  std::ofstream(script) << "wait game\nadvance 500\n"
                           "type game d\nadvance 1000\nprint credits\n"       // the deal
                           "type game 13\nadvance 300\nprint holds\n"         // two holds
                           "type game d\nadvance 3000\n"                      // the draw and any count-up
                           "type game 2\nadvance 300\nprint holds\n"          // after the draw: no hold
                           "type game D\nadvance 1000\nprint holds\nquit\n";  // the next deal
  auto terminal = startOnDisplay({"play", "--script", script.string()}, std::getenv("DM_XVFB_DISPLAY"), dir.path());
  ASSERT_EQ(terminal->wait(90s), 0) << terminal->err();
  EXPECT_EQ(linesStartingWith(terminal->out(), "credits"), std::vector<std::string>{"credits 190"});
  // Keys 1 and 3 give 10100. Key 2 after the draw must not make it 11100, and the next deal, asked
  // for with a capital D, clears all five.
  EXPECT_EQ(linesStartingWith(terminal->out(), "holds"),
            (std::vector<std::string>{"holds 10100", "holds 10100", "holds 00000"}));
}

TEST(XvfbTerminalTest, AHostThatAsksToWaitShowsACountdownAndIsTriedAgainByItself) {
  if (!displayTestsWanted()) GTEST_SKIP() << "DM_XVFB_DISPLAY is not set: run under ./run test";
  // Counted by the host's handler while the test waits on the terminal, hence atomic. Declared
  // before the host so that it outlives the handler that refers to it.
  std::atomic<int> logins{0};
  FakeHost host([&](FakePeer& peer) {
    if (!peer.expect<net::Hello>()) return;
    peer.send(net::Hello{net::kResultNoticeVersion, "fake-host"});
    if (!peer.expect<net::Login>()) return;
    ++logins;
    peer.send(net::LoginRetry{net::RetryReason::Busy, 3000, "all password checks are taken"});
    // The second login is awaited on the same connection, with no new Hello. If it does not come,
    // the count stays at 1 and the last check fails.
    if (!peer.expect<net::Login>()) return;
    ++logins;
    // Ends the session with a refusal, which brings up the trouble window the script waits for
    // before it clicks quit.
    peer.send(net::Error{net::ErrorCode::Refused, "closing for the test"});
  });
  TempDir dir;
  const fs::path password = dir.path() / "alice.password";
  std::ofstream(password) << "alice-secret-1\n";
  const fs::path script = dir.path() / "wait.script";
  std::ofstream(script) << "wait countdown\nadvance 300\nprint state\nprint windows\nsay waiting\npause\n"
                           "wait trouble\nclick-terminal quit\n";
  auto terminal = startOnDisplay({"connect", "127.0.0.1:" + std::to_string(host.port()), "--user", "alice",
                                  "--password-file", password.string(), "--script", script.string()},
                                 std::getenv("DM_XVFB_DISPLAY"), dir.path());
  ASSERT_TRUE(terminal->waitForLine("waiting", 30s)) << terminal->stuckReport();
  // The prefix stops before the time left, which depends on when the line was printed.
  const auto states = linesStartingWith(terminal->out(), "state The host asks to wait: trying again in ");
  ASSERT_EQ(states.size(), 1u) << terminal->out();
  auto windows = windowsIn(terminal->out());
  const gfx::Picture shot = windowShot(windows["terminal"]);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(gfx::writePng(artefactDir() / "busy-host-countdown.png", shot), std::nullopt);
  terminal->tell("go");
  EXPECT_EQ(terminal->wait(30s), 1) << terminal->err();
  // The script clicks nothing before the trouble window, so the second login was the program's own
  // doing.
  EXPECT_EQ(logins.load(), 2) << "tried again by itself";
}

}  // namespace
}  // namespace dm::test
