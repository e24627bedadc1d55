/*
 * Reads a list of one-line commands and plays them against a running session and its terminal
 * window. load() checks the command names up front; run() then goes on from the step it last
 * stopped at until one has to wait, so it has to be called again as things change. Clicks and keys
 * go through the headless backend or through SDL, whichever is active, so one script can drive
 * both. A failed step ends the session and stops the script for good.
 */
#include "terminal/script.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "platform/ui/headless/headless.h"
#include "platform/ui/sdl/sdl.h"
#include "platform/ui/sdl/sdl_input.h"
#include "terminal/session.h"

namespace dm::term {

namespace {

// load() tests names against this set, and runStep() has no branch for an unknown one: a name
// added here alone would count as run and do nothing.
const std::set<std::string>& commands() {
  static const std::set<std::string> names = {
      "wait",  "click",      "click-dialog-ok", "advance",    "confirm",        "print", "snapshot", "say",
      "pause", "play-again", "close-window",    "close-game", "click-terminal", "type",  "key",      "quit"};
  return names;
}

bool headlessUi() { return ui::app().backendKind() == ui::BackendKind::Headless; }

void say(const std::string& line) { std::cout << line << std::endl; }

void click(ui::Control& control) {
  if (headlessUi()) return ui::headless::click(control);
  ui::Form* form = control.form();
  const ui::Rect r = control.formRect();
  // The click lands in the middle of the control: a rectangle from (10, 20) to (50, 40) gives (30,
  // 30).
  const ui::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ui::sdl::pushLeftClick(*form, centre);
}

void typeInto(ui::Form& form, const std::string& text) {
  if (headlessUi()) return ui::headless::type(form, text);
  ui::sdl::pushText(form, text);
}

void pressKey(ui::Form& form, ui::Key key) {
  if (headlessUi()) return ui::headless::key(form, key);
  ui::sdl::pushKey(form, key);
}

void runFor(ui::Millis ms) {
  if (headlessUi()) return ui::headless::advance(ms);
  // A timer of its own: the game may have none running, and then nothing
  // else would wake the loop at the end.
  bool over = false;
  ui::Timer end;
  // The floor of 1 keeps a zero or negative wait from reaching the timer, so `advance 0` still
  // ends with a tick.
  end.setInterval(std::max<ui::Millis>(ms, 1));
  end.onTimer = [&over](ui::Timer& t) {
    over = true;
    // One tick is enough: it sets the flag that the pump below waits for, and the timer turns
    // itself off.
    t.setEnabled(false);
  };
  end.setEnabled(true);
  ui::app().pumpUntil([&] { return over; });
}

void printWindow(const char* role, const ui::Form* form) {
  // Without a form there is no line, so `print windows` outside a game lists the terminal window
  // alone.
  if (!form) return;
  say(std::string("window ") + role + " " + std::to_string(ui::sdl::x11Window(*form)) + " " +
      std::to_string(form->clientWidth()) + " " + std::to_string(form->clientHeight()));
}

// The game's message box, answered as the caller would; the score goes to the
// host while the box is open, as it does on a real screen between two events.
void confirmNextBox(Session& session, std::string how) {
  // This only arms the answer; the body runs later, when the next modal form opens. The session is
  // held by reference and has to live until then.
  ui::headless::onModal([&session, how](ui::Form& modal) {
    const std::string answer = how;
    // The handler answers one box only: the next box needs a `confirm` of its own.
    ui::headless::onModal({});
    session.stepGame();
    if (auto* box = dynamic_cast<ui::MessageBox*>(&modal)) say("box " + box->text());
    if (answer == "hold") {
      say("holding");
      while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (answer == "linger") {
      // What the host sends meanwhile is handled with the box still open.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (std::chrono::steady_clock::now() < until) {
        ui::app().processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (answer == "close") return ui::headless::requestClose(modal);
    // Any word other than hold or close, an empty one included, ends in a click on OK. A modal
    // form that is no message box is left as it is.
    auto* box = dynamic_cast<ui::MessageBox*>(&modal);
    if (box) ui::headless::click(box->okButton());
  });
}

}  // namespace

std::optional<Script> Script::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the script " + path;
    return std::nullopt;
  }
  Script script;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // The comment is cut before anything else, so a '#' inside TEXT cuts that too: `say a #1`
    // becomes `say a`.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // Carriage returns are trimmed along with blanks, so a file with CRLF line ends reads the
    // same.
    auto b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) continue;
    auto e = line.find_last_not_of(" \t\r");
    line = line.substr(b, e - b + 1);
    // Only the first space splits: `type terminal my host` gives the command `type` and the
    // argument `terminal my host`. With no space the whole line is the command and the argument
    // stays empty.
    auto space = line.find(' ');
    Step step{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1), n};
    if (!commands().count(step.command)) {
      error = path + ":" + std::to_string(n) + ": unknown script command '" + step.command + "'";
      return std::nullopt;
    }
    script.steps_.push_back(std::move(step));
  }
  return script;
}

void Script::run(Session& session, TerminalWindow& window) {
  // A command may run the loop itself (advance, a click that opens a box):
  // the steps after it wait for it to return.
  if (running_) return;
  running_ = true;
  // Once the session has ended, steps go on only while the window shows why.
  while (!finished() && !failed_ && (!session.done() || window.trouble() != Trouble::None) &&
         runStep(steps_[next_], session, window)) {
    // A step that has to wait leaves next_ alone and is asked again by the next run(). A failed
    // step is counted as run, and failed_ then stops the loop.
    ++next_;
  }
  running_ = false;
}

bool Script::runStep(const Step& s, Session& session, TerminalWindow& window) {
  // Returns true so that a branch can leave with `return failStep(...)` and not be taken for a
  // step that waits.
  auto failStep = [&](const std::string& why) {
    const std::string line = "script line " + std::to_string(s.line) + ": " + why;
    // Once the session is done, fail() returns without keeping the line, so it is printed here
    // instead.
    if (session.done()) std::cerr << "drawmaster: " << line << std::endl;
    session.fail(line, Trouble::Script);
    failed_ = true;
    return true;
  };
  const std::string& a = s.argument;
  if (s.command == "wait") {
    if (a == "game") return session.gameWindow() != nullptr;
    if (a == "dialog") return session.dialog() != nullptr;
    if (a == "gameover") return session.phase() == Phase::GameOver;
    if (a == "trouble") return window.trouble() != Trouble::None;
    if (a == "login") return session.phase() == Phase::LoginForm && window.loginShown();
    if (a == "countdown") return window.countingDown();
    return failStep("wait for what: game, dialog, gameover, trouble, login or countdown");
  }
  if (s.command == "click") {
    ui::Form* game = session.gameWindow();
    ui::Control* control = game ? game->findControl(a) : nullptr;
    // A missing game window also leaves the control null, so both cases end in this line.
    if (!control) return failStep("no control '" + a + "' in the game window");
    click(*control);
  } else if (s.command == "click-dialog-ok") {
    HostDialog* dialog = session.dialog();
    if (!dialog || !dialog->okButton()) return failStep("no host dialog with an OK button");
    click(*dialog->okButton());
  } else if (s.command == "click-terminal") {
    ui::Button* button = a == "retry"        ? &window.retryButton()
                         : a == "quit"       ? &window.quitButton()
                         : a == "play-again" ? &window.playAgainButton()
                                             : nullptr;
    if (!button || !button->visible()) return failStep("no button '" + a + "' shown in the terminal window");
    click(*button);
  } else if (s.command == "type" || s.command == "key") {
    const auto space = a.find(' ');
    // The first word names the window and the rest is kept whole: `terminal my host` gives
    // `terminal` and `my host`.
    const std::string where = a.substr(0, space), what = space == std::string::npos ? "" : a.substr(space + 1);
    ui::Form* form = where == "terminal" ? &window : where == "game" ? session.gameWindow() : nullptr;
    if (!form) return failStep("no window '" + where + "' to type into (terminal or game)");
    if (s.command == "type") {
      typeInto(*form, what);
    } else if (what == "enter" || what == "tab") {
      pressKey(*form, what == "enter" ? ui::Key::Enter : ui::Key::Tab);
    } else {
      return failStep("key what: enter or tab");
    }
  } else if (s.command == "advance") {
    runFor(std::stoll(a.empty() ? "0" : a));
  } else if (s.command == "confirm") {
    if (!headlessUi()) return failStep("confirm needs the headless backend");
    confirmNextBox(session, a);
  } else if (s.command == "print") {
    if (a == "credits") {
      ui::Form* game = session.gameWindow();
      auto* pot = game ? dynamic_cast<ui::Label*>(game->findControl("Pot")) : nullptr;
      say("credits " + (pot ? pot->caption() : std::string("?")));
    } else if (a == "dialog") {
      HostDialog* dialog = session.dialog();
      // With no dialog open the list is empty and nothing is printed.
      for (std::int32_t id : dialog ? dialog->itemIds() : std::vector<std::int32_t>{}) {
        if (dynamic_cast<ui::Edit*>(dialog->item(id))) say("dialog " + std::to_string(id) + " " + dialog->itemText(id));
      }
    } else if (a == "state") {
      say("state " + window.stateText());
    } else if (a == "dialogs") {
      say("dialogs " + std::to_string(session.dialogCount()));
    } else if (a == "holds") {
      ui::Form* game = session.gameWindow();
      std::string marks;
      for (int i = 1; i <= 5 && game; ++i) {
        const ui::Control* hold = game->findControl("Hold" + std::to_string(i));
        // A missing control counts as not held: with just Hold2 and Hold5 visible the marks are
        // 01001. Without a game window the loop does not run and the marks stay empty.
        marks += hold && hold->visible() ? '1' : '0';
      }
      say("holds " + marks);
    } else if (a == "login") {
      say("login " + window.login().host() + " " + window.login().user());
    } else if (a == "trouble") {
      say("trouble " + window.stateText());
      say("advice " + window.adviceText());
    } else if (a == "windows") {
      printWindow("terminal", &window);
      printWindow("game", session.gameWindow());
    }
  } else if (s.command == "snapshot") {
    if (!headlessUi()) return failStep("snapshot needs the headless backend");
    const auto dir = ui::headless::artefactDir();
    ui::headless::savePng(window, dir / (a + "-terminal.png"));
    if (ui::Form* game = session.gameWindow()) ui::headless::savePng(*game, dir / (a + "-game.png"));
    if (HostDialog* dialog = session.dialog()) ui::headless::savePng(*dialog, dir / (a + "-dialog.png"));
  } else if (s.command == "say") {
    say(a);
  } else if (s.command == "pause") {
    std::string line;
    // This blocks the UI thread, so no event is handled until a line or the end of input comes.
    std::getline(std::cin, line);
  } else if (s.command == "play-again") {
    session.playAgain();
  } else if (s.command == "close-game") {
    ui::Form* game = session.gameWindow();
    if (!game) return failStep("no game window to close");
    game->close();
    session.stepGame();  // as after the window system's event
  } else if (s.command == "close-window") {
    window.close();
  } else if (s.command == "quit") {
    session.quit();
  }
  return true;
}

}  // namespace dm::term
