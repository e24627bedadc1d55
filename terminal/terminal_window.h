// The terminal's own window: which host it talks to, what it is doing, and a
// progress bar while the client files arrive. It owns the game window of the
// client module (TermGetWindow hands it out) and stays when a game ends.
//
// [ui-thread]
#ifndef DM_TERMINAL_TERMINAL_WINDOW_H
#define DM_TERMINAL_TERMINAL_WINDOW_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui.h"
#include "terminal/login_panel.h"
#include "terminal/placement.h"
#include "terminal/trouble.h"

namespace dm::term {

// The game window's keys besides its buttons, as the terminal tells the player.
inline constexpr const char* kGameKeys = "Keys in the game: 1 to 5 hold or release a card, D deals or draws";

class TerminalWindow : public ui::Form {
 public:
  TerminalWindow();

  // Every font the window and its login form draw with (colours aside), so
  // they can be opened before the window is made.
  static std::vector<gfx::Font> fonts();

  void setHost(const std::string& text);
  void setState(const std::string& text);
  // Shows the bar at `done` of `total` bytes with `detail` beneath it.
  void setProgress(std::uint64_t done, std::uint64_t total, const std::string& detail);
  // Offers "Play again" (a game has ended and the link is still up) or not.
  void offerPlayAgain(bool on);
  // Shows what went wrong in the player's words, the technical `line` beneath,
  // and offers Retry beside Quit; clearTrouble() takes it all away again.
  void showTrouble(Trouble trouble, const std::string& line);
  void clearTrouble();
  // "The host asks to wait: trying again in N s", counted down each second
  // until `at` (UI clock) or stopCountdown().
  void showCountdown(const std::string& hostSays, ui::Millis at);
  void stopCountdown();
  bool countingDown() const { return countdownTimer_.enabled(); }
  // The login form over the status lines, with "Log in" beside Quit.
  void showLogin(const RememberedLogin& offer);
  void hideLogin();
  bool loginShown() const { return login_->visible(); }
  LoginPanel& login() { return *login_; }
  Trouble trouble() const { return trouble_; }
  const std::string& adviceText() const { return why_->caption(); }
  // Moves this window where it covers no part of `game` (see placement.h).
  void stepAside(const ui::Form& game);
  // Back to the full layout at the centre of the screen, after a game.
  void comeBack();

  const ui::ProgressBar& progress() const { return *progress_; }
  ui::Button& playAgainButton() { return *playAgain_; }
  ui::Button& quitButton() { return *quit_; }
  ui::Button& retryButton() { return *retry_; }
  const std::string& stateText() const { return state_->caption(); }

  std::function<void()> onPlayAgain;
  std::function<void()> onRetry;
  std::function<void()> onLogIn;
  // While this says a game runs, Quit (or the title bar's close) first asks;
  // a second Quit within a few seconds confirms and calls onQuitGame.
  std::function<bool()> gameRunning;
  std::function<void()> onQuitGame;

 private:
  void setLayout(Layout layout);
  void askToQuit();
  void stopAsking();
  ui::Button& addAction(const char* caption, std::function<void()>& handler);
  ui::Label& addText(int left, int top, int height, gfx::FontStyle style, gfx::TColor color, const std::string& text);

  ui::Label* host_ = nullptr;
  ui::Label* state_ = nullptr;
  ui::Label* detail_ = nullptr;
  ui::ProgressBar* progress_ = nullptr;
  ui::Button* playAgain_ = nullptr;
  ui::Button* quit_ = nullptr;
  ui::Button* retry_ = nullptr;
  ui::Button* logIn_ = nullptr;
  LoginPanel* login_ = nullptr;
  ui::Label* why_ = nullptr;
  Trouble trouble_ = Trouble::None;
  ui::Button* keepPlaying_ = nullptr;
  ui::Timer askTimer_;
  ui::Timer countdownTimer_;
  ui::Millis countdownTo_ = 0;
  std::string countdownText_;
  bool askingToQuit_ = false;
  std::function<void()> onKeepPlaying_;
  std::string stateBeforeAsking_;
  Layout layout_ = Layout::Full;
  // What the strip leaves out, with the visibility each had before.
  std::vector<std::pair<ui::Control*, bool>> fullOnly_;
};

}  // namespace dm::term

#endif
