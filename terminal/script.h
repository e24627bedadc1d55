// Scripted input, a test hook (`--script FILE`): the end-to-end tests and the
// benchmark drive the real game window with it. One command a line, '#' starts
// a comment; a command runs once everything before it has run, a `wait` when
// its condition holds. Output goes to standard output, one line each.
//
//   wait game|dialog|gameover|trouble|login|countdown  until the game window, a
//                                host dialog, the game's end, the terminal window
//                                showing what went wrong, its login form, or its
//                                countdown to a login tried again
//   click NAME                   clicks the game window's control NAME (headless:
//                                injected input; SDL: mouse events pushed to SDL)
//   click-dialog-ok              clicks the host dialog's OK button
//   click-terminal retry|quit|play-again  clicks that button of the terminal window
//   type terminal|game TEXT      types TEXT into that window (headless: injected
//                                keys; SDL: key and text events pushed to SDL)
//   key terminal|game enter|tab  presses that key in that window
//   advance MS                   headless: moves the virtual clock; SDL: runs MS ms
//   confirm ok|close|hold|linger answers the game's next message box (headless):
//                                runs PLUGPROCESS with the box open, prints
//                                "box TEXT", then OK, the close command, stays
//                                open until the process is killed, or handles
//                                what arrives for 500 ms before OK
//   print credits|dialog|dialogs|state|windows|trouble|login|holds  "credits N"; "dialog ID TEXT" per
//                                text control; "window terminal|game X11ID WIDTH
//                                HEIGHT"; "trouble HEADLINE" and "advice TEXT"; "login HOST USER"; "holds 01001" (the
//                                game's five Hold marks); "dialogs N" (host
//                                dialogs open); "state TEXT" (the terminal's)
//   snapshot NAME                headless: NAME-terminal.png, NAME-game.png and
//                                NAME-dialog.png (when shown) in $DM_ARTIFACTS
//   say TEXT                     prints TEXT
//   pause                        waits for a line on standard input
//   play-again                   asks the host for another game
//   close-window                 the terminal window's close command (title bar)
//   close-game                   the game window's close command
//   quit                         ends the game and the link, exits 0
//
// [ui-thread]
#ifndef DM_TERMINAL_SCRIPT_H
#define DM_TERMINAL_SCRIPT_H

#include <optional>
#include <string>
#include <vector>

namespace dm::term {

class Session;
class TerminalWindow;

class Script {
 public:
  // Nothing and `error` (naming the line) when the file cannot be read or holds
  // a command this list does not have.
  static std::optional<Script> load(const std::string& path, std::string& error);

  // Runs the commands that can run now. A failed command (no such control,
  // nothing to click) ends the session with that line as its failure.
  void run(Session& session, TerminalWindow& window);
  bool finished() const { return next_ >= steps_.size(); }
  // A step failed (its line went to the session, or out when it had ended).
  bool failed() const { return failed_; }

 private:
  struct Step {
    std::string command;
    std::string argument;
    int line = 0;
  };
  // True when the step ran; false when it has to wait.
  bool runStep(const Step& step, Session& session, TerminalWindow& window);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool running_ = false;
  bool failed_ = false;
};

}  // namespace dm::term

#endif
