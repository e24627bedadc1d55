// drawmaster: the terminal program. Connects to a host (or starts a private
// one), receives and verifies the client files, loads dealdesk.dll and runs the
// game on the UI loop.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/secret_file.h"
#include "platform/ui/ui.h"
#include "terminal/options.h"
#include "terminal/password.h"
#include "terminal/private_host.h"
#include "terminal/script.h"
#include "terminal/session.h"
#include "terminal/settings.h"
#include "terminal/terminal_window.h"
#include "tools/sign/bundle_public_key.h"

using namespace dm::term;

namespace {

constexpr std::uint16_t kDefaultPort = 7341;

int usageError(const std::string& line) {
  std::cerr << "drawmaster: " << line << "\n";
  return 2;
}

int fatal(const std::string& line) {
  std::cerr << "drawmaster: " << line << "\n";
  return 1;
}

std::optional<std::string> buildSettings(const dm::cfg::CommandLine& line, Settings& s) {
  if (auto key = terminalOptions().unknownFlag(line, "")) return "unknown option --" + *key + ": see 'drawmaster --help'";
  if (auto problem = terminalOptions().apply(line, defaultConfigPath(), s)) return problem;
  fillDefaults(s);
  return std::nullopt;
}

// HOST, HOST:PORT, [V6]:PORT or [V6].
std::optional<std::string> splitHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  port = kDefaultPort;
  std::string portText;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string::npos) return "'" + text + "' lacks the closing ']'";
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return "'" + text + "' is not [ADDRESS]:PORT";
      portText = text.substr(close + 2);
    }
  } else if (auto colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
  } else {
    host = text;
  }
  if (host.empty()) return "no host name in '" + text + "'";
  if (!portText.empty()) {
    char* end = nullptr;
    long p = std::strtol(portText.c_str(), &end, 10);
    if (*end || p < 1 || p > 65535) return "'" + portText + "' is not a port number (1 to 65535)";
    port = static_cast<std::uint16_t>(p);
  }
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

std::vector<dm::net::SigningPublicKey> trustedKeys(const Settings& s) {
  std::vector<dm::net::SigningPublicKey> keys{dm::net::kBuildBundlePublicKey};
  keys.insert(keys.end(), s.extraKeys.begin(), s.extraKeys.end());
  return keys;
}

int runSession(SessionOptions options, const Settings& settings) {
  std::optional<Script> script;
  if (!settings.script.empty()) {
    std::string error;
    script = Script::load(settings.script, error);
    if (!script) return fatal(error);
  }
  const bool headless = dm::ui::app().backendKind() == dm::ui::BackendKind::Headless;
  options.afterGame = headless ? AfterGame::Exit : AfterGame::StayInWindow;
  options.trustedKeys = trustedKeys(settings);
  options.knownHostsFile = settings.knownHostsFile;
  options.cacheRoot = settings.cacheDir;
  options.transport = settings.transport;
  options.connectTimeout = settings.connectTimeout;
  options.bounds = settings.bounds;

  TerminalWindow window;
  auto session = Session::create(std::move(options), window);
  window.onClose = [&session](dm::ui::Form&, dm::ui::CloseAction& action) {
    action = dm::ui::CloseAction::caHide;
    session->quit();
  };
  window.show();
  session->start();
  // Without a window to return to, the program ends with the game (once the
  // script, if any, has nothing left to do).
  const bool exitAfterGame = headless;
  dm::ui::app().pumpUntil([&] {
    if (script) script->run(*session, window);
    if (exitAfterGame && session->phase() == Phase::GameOver && (!script || script->finished())) session->quit();
    return session->done();
  });
  session->release();
  const int status = session->exitStatus();
  if (status != 0) std::cerr << "drawmaster: " << session->failure() << std::endl;
  session.reset();
  return status;
}

int connectCommand(const std::vector<std::string>& positional, const Settings& settings) {
  if (positional.size() != 1) return usageError("connect needs one HOST[:PORT]: see 'drawmaster --help'");
  SessionOptions o;
  if (auto problem = splitHostPort(positional[0], o.host, o.port)) return usageError(*problem);
  o.hostLabel = (o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host) + ":" + std::to_string(o.port);
  o.cacheKey = o.hostLabel;
  o.user = settings.user;
  if (o.user.empty()) return usageError("no user name: give --user NAME");
  std::string error;
  auto secret = settings.passwordFile.empty() ? askPassword("Password for " + o.user + "@" + o.hostLabel + ": ", error)
                                              : dm::cfg::readSecretFile(settings.passwordFile, error);
  if (!secret) return fatal(error);
  o.secret = std::move(*secret);
  if (auto problem = chooseDisplay()) return fatal(*problem);
  return runSession(std::move(o), settings);
}

int playCommand(const std::vector<std::string>& positional, const Settings& settings) {
  if (!positional.empty()) return usageError("play takes no argument '" + positional[0] + "'");
  if (auto problem = chooseDisplay()) return fatal(*problem);
  const std::string program = findHostProgram(settings.hostProgram);
  if (program.empty()) {
    return fatal(settings.hostProgram.empty()
                     ? "cannot find drawmaster-host beside drawmaster: build it, or give --host-program PATH"
                     : "--host-program " + settings.hostProgram + " is not an executable file");
  }
  std::string error;
  auto host = PrivateHost::start({program, settings.playDataDir, localHandle(settings.user)}, error);
  if (!host) return fatal(error);
  SessionOptions o;
  o.host = host->address();
  o.port = host->port();
  o.hostLabel = "this computer (private host on port " + std::to_string(host->port()) + ")";
  o.cacheKey = "play";
  o.method = dm::net::LoginMethod::Token;
  o.user = host->handle();
  o.secret = host->token();
  wipe(host->token());
  return runSession(std::move(o), settings);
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
  if (command != "connect" && command != "play") {
    std::cerr << usageText();
    return command.empty() ? 2 : usageError("unknown command '" + command + "'");
  }
  Settings settings;
  if (auto problem = buildSettings(line, settings)) return usageError(*problem);
  const std::vector<std::string> positional(line.words.begin() + 1, line.words.end());
  return command == "connect" ? connectCommand(positional, settings) : playCommand(positional, settings);
}
