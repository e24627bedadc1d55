// The entry point of libdrawmaster-link.so: everything drawmaster does once its
// window's first frame is shown. Connects to a host (or the private one),
// receives and verifies the client files, loads dealdesk.dll and runs the game
// on the UI loop.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/secret_file.h"
#include "platform/ui/ui.h"
#include "terminal/host_address.h"
#include "terminal/key_hosts.h"
#include "terminal/link_library.h"
#include "terminal/log_line.h"
#include "terminal/login_key.h"
#include "terminal/password.h"
#include "terminal/remembered_login.h"
#include "terminal/script.h"
#include "terminal/session.h"
#include "terminal/settings.h"
#include "terminal/terminal_window.h"
#include "tools/sign/bundle_public_key.h"

using namespace dm::term;

namespace {

int fatal(const std::string& line) {
  logLine(line);
  return 1;
}

std::vector<dm::net::SigningPublicKey> trustedKeys(const Settings& s) {
  std::vector<dm::net::SigningPublicKey> keys{dm::net::kBuildBundlePublicKey};
  keys.insert(keys.end(), s.extraKeys.begin(), s.extraKeys.end());
  return keys;
}

// Makes the options of one attempt at a session (a retry makes new ones);
// nothing and `error` when even that fails.
using Attempt = std::function<std::optional<SessionOptions>(std::string& error)>;

enum class Choice { None, Retry, Quit };

// Shows what went wrong until the player picks Retry or Quit (or the window's
// close); `step` runs after each event (the script, if any).
Choice askInWindow(TerminalWindow& window, Trouble trouble, const std::string& line,
                   const std::function<bool()>& step) {
  Choice choice = Choice::None;
  window.onRetry = [&choice] { choice = Choice::Retry; };
  window.onClose = [&choice](dm::ui::Form&, dm::ui::CloseAction& action) {
    action = dm::ui::CloseAction::caHide;
    choice = Choice::Quit;
  };
  window.showTrouble(trouble, line);
  dm::ui::app().pumpUntil([&] {
    if (!step()) choice = Choice::Quit;
    return choice != Choice::None;
  });
  window.clearTrouble();
  window.onRetry = nullptr;
  window.onClose = nullptr;
  return choice;
}

// One session and, in a window, what went wrong with it until the player picks
// Retry or Quit. The exit status of the attempt; `retry` set when it is wanted.
int runAttempt(SessionOptions options, const Settings& settings, TerminalWindow& window, std::optional<Script>& script,
               bool& retry) {
  const bool headless = dm::ui::app().backendKind() == dm::ui::BackendKind::Headless;
  options.afterGame = headless ? AfterGame::Exit : AfterGame::StayInWindow;
  options.trustedKeys = trustedKeys(settings);
  options.knownHostsFile = settings.knownHostsFile;
  options.cacheRoot = settings.cacheDir;
  options.transport = settings.transport;
  options.connectTimeout = settings.connectTimeout;
  options.bounds = settings.bounds;

  auto session = Session::create(std::move(options), window);
  Choice choice = Choice::None;
  window.onClose = [&session, &choice](dm::ui::Form&, dm::ui::CloseAction& action) {
    action = dm::ui::CloseAction::caHide;
    choice = Choice::Quit;
    session->quit();
  };
  window.onRetry = [&choice] { choice = Choice::Retry; };
  window.gameRunning = [&session] { return session->gameWindow() != nullptr; };
  window.onQuitGame = [&session] { session->quitGame(); };
  session->start();
  // Without a window to return to, the program ends with the game (once the
  // script, if any, has nothing left to do).
  dm::ui::app().pumpUntil([&] {
    if (script) script->run(*session, window);
    if (headless && session->phase() == Phase::GameOver && (!script || script->finished())) session->quit();
    return session->done();
  });
  session->release();
  window.onClose = nullptr;
  window.onRetry = nullptr;
  window.gameRunning = nullptr;
  window.onQuitGame = nullptr;
  const int status = session->exitStatus();
  if (status == 0) return 0;
  logLine(session->failure());
  // A script that has ended (or failed) has nobody left to answer the window.
  const bool asked = !headless && choice == Choice::None && (!script || (!script->finished() && !script->failed()));
  if (!asked) return status;
  retry = askInWindow(window, session->trouble(), session->failure(), [&] {
            if (script) script->run(*session, window);
            return !script || !script->failed();
          }) == Choice::Retry;
  return status;
}

int runSession(const Attempt& attempt, const Settings& settings, TerminalWindow& window) {
  auto& app = dm::ui::app();
  std::optional<Script> script;
  if (!settings.script.empty()) {
    std::string error;
    script = Script::load(settings.script, error);
    if (!script) return fatal(error);
  }
  int status = 0;
  for (bool retry = true; retry;) {
    retry = false;
    std::string error;
    // The window paints while an attempt is made ready (a private host
    // starting) but is not closed from under it.
    window.onClose = [](dm::ui::Form&, dm::ui::CloseAction& action) { action = dm::ui::CloseAction::caNone; };
    auto options = attempt(error);
    window.onClose = nullptr;
    if (!options) {
      // Something on this computer: said in the window too, when a player is there to read it.
      const int status = fatal(error);
      if (app.backendKind() == dm::ui::BackendKind::Headless || script) return status;
      retry = askInWindow(window, Trouble::Local, error, [] { return true; }) == Choice::Retry;
      if (!retry) return status;
      continue;
    }
    status = runAttempt(std::move(*options), settings, window, script, retry);
  }
  return status;
}

void useLoginKey(SessionOptions& o, const Settings& settings) {
  if (!settings.keyLogin) return;
  o.loginKeyFile = defaultLoginKeyPath();
  o.keyHostsFile = defaultKeyHostsPath();
}

// A host that holds this terminal's key for the user needs no password, as
// long as the key file is fit to use (else the line that says why is shown).
bool keyWillDo(const SessionOptions& o) {
  if (!KeyHosts(o.keyHostsFile).has(o.hostLabel, o.user)) return false;
  std::string error;
  if (LoginKey::load(o.loginKeyFile, error)) return true;
  logLine(error);
  return false;
}

int connectInForm(const LinkStart& start) {
  const Settings& settings = *start.settings;
  bool first = true;
  return runSession(
      [&](std::string&) -> std::optional<SessionOptions> {
        SessionOptions o;
        o.loginForm = true;
        // The named host comes first; after that the form offers what was typed last.
        o.hostLabel = first && !start.positional.empty() ? start.positional[0] : "";
        o.user = settings.user;
        o.rememberedLoginFile = rememberedLoginPath();
        useLoginKey(o, settings);
        first = false;
        return o;
      },
      settings, *start.window);
}

// The host, its port and the user name have been checked by the start.
int connectNamed(const LinkStart& start) {
  const Settings& settings = *start.settings;
  SessionOptions o;
  splitHostPort(start.positional[0], o.host, o.port);
  o.hostLabel = hostLabel(o.host, o.port);
  o.cacheKey = o.hostLabel;
  o.user = settings.user;
  useLoginKey(o, settings);
  // The password is asked for (or read) again for each attempt: it is not kept.
  return runSession(
      [&](std::string& error) -> std::optional<SessionOptions> {
        if (settings.passwordFile.empty() && keyWillDo(o)) return o;
        auto secret = settings.passwordFile.empty()
                          ? askPassword("Password for " + o.user + "@" + o.hostLabel + ": ", error)
                          : dm::cfg::readSecretFile(settings.passwordFile, error);
        if (!secret) return std::nullopt;
        SessionOptions attempt = o;
        attempt.secret = std::move(*secret);
        return attempt;
      },
      settings, *start.window);
}

// Waits for the private host with the UI loop running, so the window paints
// and answers meanwhile; false and `error` when the host did not start.
bool awaitStart(PrivateHost& host, std::string& error) {
  host.whenStarted([] { dm::ui::app().post([] {}); });
  dm::ui::app().pumpUntil([&] { return !host.starting(); });
  error = host.error();
  return error.empty();
}

// Each retry has a private host of its own, started afresh.
int play(LinkStart& start) {
  const Settings& settings = *start.settings;
  bool first = true;
  return runSession(
      [&](std::string& error) -> std::optional<SessionOptions> {
        if (start.hostProgram.empty()) {
          error = settings.hostProgram.empty()
                      ? "cannot find drawmaster-host beside drawmaster: build it, or give --host-program PATH"
                      : "--host-program " + settings.hostProgram + " is not an executable file";
          return std::nullopt;
        }
        if (!first) {
          start.host.reset();
          start.host = PrivateHost::launch(start.hostOptions);
        }
        first = false;
        if (!awaitStart(*start.host, error)) return std::nullopt;
        SessionOptions o;
        o.host = start.host->address();
        o.port = start.host->port();
        o.hostLabel = "this computer (private host on port " + std::to_string(start.host->port()) + ")";
        o.cacheKey = "play";
        o.method = dm::net::LoginMethod::Token;
        o.user = start.host->handle();
        o.secret = start.host->token();
        wipe(start.host->token());
        return o;
      },
      settings, *start.window);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int dm_term_run_link(LinkStart* start) {
  if (start->play) return play(*start);
  return start->loginForm ? connectInForm(*start) : connectNamed(*start);
}
