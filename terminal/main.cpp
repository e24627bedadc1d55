// drawmaster: the terminal program. Checks its command line, opens the window
// and shows its first frame; the session code (libdrawmaster-link.so) does the
// rest: it connects to a host (or starts a private one), receives and verifies
// the client files, loads dealdesk.dll and runs the game on the UI loop.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/project_version.h"
#include "platform/gfx/font.h"
#include "platform/sound/sound.h"
#include "platform/ui/ui.h"
#include "terminal/display_scale.h"
#include "terminal/host_address.h"
#include "terminal/link_library.h"
#include "terminal/log_line.h"
#include "terminal/options.h"
#include "terminal/password.h"
#include "terminal/private_host.h"
#include "terminal/settings.h"
#include "terminal/terminal_window.h"

using namespace dm::term;

namespace {

int usageError(const std::string& line) {
  logLine(line);
  return 2;
}

int fatal(const std::string& line) {
  logLine(line);
  return 1;
}

std::optional<std::string> buildSettings(const dm::cfg::CommandLine& line, Settings& s) {
  if (auto key = terminalOptions().unknownFlag(line, ""))
    return "unknown option --" + *key + ": see 'drawmaster --help'";
  if (auto problem = terminalOptions().apply(line, defaultConfigPath(), s)) return problem;
  fillDefaults(s);
  return std::nullopt;
}

// The backend in force; one line when the game cannot be shown.
std::optional<std::string> chooseDisplay() {
  const char* backend = std::getenv("DM_UI_BACKEND");
  if (backend && std::string(backend) == "headless") {
    dm::ui::selectBackend(dm::ui::BackendKind::Headless);
    return std::nullopt;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* kNoDisplay = "no display: set DISPLAY or run under a virtual X server";
  if ((!display || !*display) && (!wayland || !*wayland)) return kNoDisplay;
  dm::ui::selectBackend(dm::ui::BackendKind::Sdl);
  if (dm::ui::app().backendKind() != dm::ui::BackendKind::Sdl) return kNoDisplay;
  return std::nullopt;
}

// The window's first frame before anything else (the session library's
// loading, a password asked on the terminal, a private host still starting);
// then the sound device search and the font configuration, long done before
// the game's first sound and text.
int startSession(LinkStart& start) {
  auto& app = dm::ui::app();
  const Settings& settings = *start.settings;
  app.setScale(chooseScale(settings.scale, app.displayDpi(), app.screenWidth(), app.screenHeight()));
  TerminalWindow window;
  window.show();
  app.processPending();
  dm::snd::prepare();
  dm::gfx::readFontConfiguration();
  start.window = &window;
  return runLinked(start);
}

// The window's form asks for the login when there is a window and either no
// host was named or there is no terminal to ask for the password on.
bool loginInWindow(const std::vector<std::string>& positional, const Settings& settings) {
  if (dm::ui::app().backendKind() != dm::ui::BackendKind::Sdl) return false;
  return positional.empty() || (settings.passwordFile.empty() && !haveTerminal());
}

int connectCommand(const std::vector<std::string>& positional, const Settings& settings) {
  if (positional.size() > 1) return usageError("connect takes one HOST[:PORT]: see 'drawmaster --help'");
  if (auto problem = chooseDisplay()) return fatal(*problem);
  LinkStart start;
  start.settings = &settings;
  start.positional = positional;
  start.loginForm = loginInWindow(positional, settings);
  if (!start.loginForm) {
    if (positional.empty()) return usageError("connect needs a HOST[:PORT], or a display for its login form");
    std::string host;
    std::uint16_t port = 0;
    if (auto problem = splitHostPort(positional[0], host, port)) return usageError(*problem);
    if (settings.user.empty()) return usageError("no user name: give --user NAME");
  }
  return startSession(start);
}

int playCommand(const std::vector<std::string>& positional, const Settings& settings) {
  if (!positional.empty()) return usageError("play takes no argument '" + positional[0] + "'");
  LinkStart start;
  start.settings = &settings;
  start.play = true;
  start.hostProgram = findHostProgram(settings.hostProgram);
  start.hostOptions = {start.hostProgram, settings.playDataDir, localHandle(settings.user)};
  // The first host starts while the window comes up (after the display has
  // opened: the window system starts faster while this program has one thread).
  if (auto problem = chooseDisplay()) return fatal(*problem);
  if (!start.hostProgram.empty()) start.host = PrivateHost::launch(start.hostOptions);
  return startSession(start);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  dm::cfg::CommandLine line;
  if (auto problem = dm::cfg::splitCommandLine(std::vector<std::string>(argv + 1, argv + argc), line)) {
    return usageError(*problem);
  }
  const std::string command = line.words.empty() ? "" : line.words.front();
  if (line.help || command == "help") {
    std::cout << usageText();
    return 0;
  }
  if (line.version) {
    std::cout << "drawmaster " DM_PROJECT_VERSION "\n";
    return 0;
  }
  if (command.empty()) {
    std::cerr << usageText();
    return 2;
  }
  if (command != "connect" && command != "play") {
    return usageError("unknown command '" + command + "': the commands are connect and play (see 'drawmaster --help')");
  }
  Settings settings;
  if (auto problem = buildSettings(line, settings)) return usageError(*problem);
  const std::vector<std::string> positional(line.words.begin() + 1, line.words.end());
  // Read and opened while the display opens: the window's first frame needs its fonts.
  dm::gfx::prepareFonts(TerminalWindow::fonts());
  return command == "connect" ? connectCommand(positional, settings) : playCommand(positional, settings);
}
