/*
 * Lays out its controls at fixed pixel positions once, in the constructor, and afterwards changes
 * what they show. The owner pushes in host, state, progress, trouble or a countdown, and hears
 * back through the handler members. Every switch between the full form and the strip goes through
 * setLayout(), which remembers what was visible; showTrouble() and showLogin() therefore bring
 * back the full form before they show anything. One timer lets the quit question lapse, the other
 * redraws the countdown.
 */
#include "terminal/terminal_window.h"

#include <algorithm>

namespace dm::term {

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 246;
constexpr int kStripHeight = 44;
// Equals the bounds addText() gives the state line in the constructor: 460 - 80 - 20 = 360 wide
// and 13 + 6 = 19 high. Change both together, or the line shifts after its first trip to the
// strip.
constexpr ui::Rect kStateFull = ui::Rect::sized(80, 106, kWidth - 100, 19);
constexpr ui::Rect kStateStrip = ui::Rect::sized(14, 13, kWidth - 120, 19);
constexpr ui::Rect kQuitFull = ui::Rect::sized(kWidth - 20 - 75, 206, 75, 25);
constexpr ui::Rect kQuitStrip = ui::Rect::sized(kWidth - 14 - 75, 10, 75, 25);

void place(ui::Control& c, const ui::Rect& r) { c.setBounds(r.left, r.top, r.width(), r.height()); }
constexpr gfx::TColor kFelt = gfx::rgb(20, 96, 56);
constexpr gfx::TColor kFeltText = gfx::rgb(196, 228, 206);
constexpr gfx::TColor kCaption = gfx::rgb(96, 96, 96);
constexpr gfx::TColor kTroubleInk = gfx::rgb(176, 0, 0);
constexpr ui::Millis kAskToQuitMs = 8000;
// Text heights in pixels: the title, the title band's card letters, the status
// lines (and the buttons, in the default font), the small print.
constexpr int kTitleHeight = 26;
constexpr int kCardHeight = 18;
constexpr int kLineHeight = 13;
constexpr int kSmallHeight = 12;

gfx::Font systemFont(gfx::FontStyle style, int height, gfx::TColor ink) {
  return gfx::Font{std::string(gfx::systemFontName), style, height, ink};
}

// One playing card of the title band: a white face with a corner letter.
void addCard(ui::Form& form, int left, int top, const char* rank, gfx::TColor ink) {
  auto& face = form.add<ui::Shape>();
  face.setShape(ui::ShapeType::stRoundRect);
  face.setBrushColor(gfx::clWhite);
  face.setPenColor(gfx::rgb(40, 40, 40));
  face.setBounds(left, top, 32, 44);
  auto& letter = form.add<ui::Label>();
  letter.setTransparent(true);
  letter.setFont(systemFont(gfx::FontStyle::Bold, kCardHeight, ink));
  letter.setCaption(rank);
  // Moves the letter but keeps its current size, so font and caption must be set before this.
  letter.setBounds(left + 6, top + 4, letter.width(), letter.height());
}

}  // namespace

// Must cover each pair of style and height drawn with below; a text added in a new pair needs its
// entry here.
std::vector<gfx::Font> TerminalWindow::fonts() {
  using gfx::FontStyle;
  const gfx::TColor any = gfx::clWindowText;
  return {systemFont(FontStyle::Bold, kTitleHeight, any), systemFont(FontStyle::Bold, kCardHeight, any),
          systemFont(FontStyle::Regular, kLineHeight, any), systemFont(FontStyle::Bold, kLineHeight, any),
          systemFont(FontStyle::Regular, kSmallHeight, any)};
}

TerminalWindow::TerminalWindow() {
  setCaption("Drawmaster");
  setBorderStyle(ui::BorderStyle::bsSingle);
  setBorderIcons(ui::BorderIcons::biSystemMenu | ui::BorderIcons::biMinimize);
  setPosition(ui::Position::poScreenCenter);
  setClientSize(kWidth, kHeight);
  setColor(gfx::clBtnFace);

  auto& band = add<ui::Shape>();
  band.setBrushColor(kFelt);
  band.setPenColor(kFelt);
  band.setBounds(0, 0, kWidth, 64);
  addText(20, 10, kTitleHeight, gfx::FontStyle::Bold, gfx::clWhite, "Drawmaster").setTransparent(true);
  addText(22, 42, kSmallHeight, gfx::FontStyle::Regular, kFeltText, "five-card draw video poker").setTransparent(true);
  addCard(*this, 352, 10, "A", gfx::clRed);
  addCard(*this, 384, 10, "K", gfx::clBlack);
  addCard(*this, 416, 10, "Q", gfx::clRed);

  addText(20, 82, kLineHeight, gfx::FontStyle::Regular, kCaption, "Host");
  host_ = &addText(80, 82, kLineHeight, gfx::FontStyle::Bold, gfx::clWindowText, "");
  addText(20, 106, kLineHeight, gfx::FontStyle::Regular, kCaption, "State");
  state_ = &addText(80, 106, kLineHeight, gfx::FontStyle::Bold, gfx::clWindowText, "Starting");

  progress_ = &add<ui::ProgressBar>();
  progress_->setBounds(20, 130, kWidth - 40, 18);
  progress_->setRange(0, 1);
  detail_ = &addText(20, 151, kSmallHeight, gfx::FontStyle::Regular, kCaption, "");
  addText(20, 171, kSmallHeight, gfx::FontStyle::Regular, kCaption, kGameKeys);

  auto& rule = add<ui::Bevel>();
  rule.setShape(ui::BevelShape::bsTopLine);
  rule.setBounds(12, 194, kWidth - 24, 2);

  playAgain_ = &addAction("Play again", onPlayAgain);
  retry_ = &addAction("Retry", onRetry);
  logIn_ = &addAction("Log in", onLogIn);
  keepPlaying_ = &addAction("Keep playing", onKeepPlaying_);
  onKeepPlaying_ = [this] { stopAsking(); };
  // A windowed control over the status lines, which it hides while shown.
  login_ = &add<LoginPanel>(kWidth);
  // Spans 66 to 192, between the band's end at 64 and the rule at 194, so the host, status and
  // keys lines all lie beneath it.
  login_->setBounds(0, 66, kWidth, 126);
  login_->setVisible(false);
  why_ = &addText(20, 131, kSmallHeight, gfx::FontStyle::Regular, gfx::clWindowText, "");
  why_->setVisible(false);
  quit_ = &add<ui::Button>();
  quit_->setCaption("Quit");
  quit_->setCancel(true);
  place(*quit_, kQuitFull);
  quit_->onClick = [this](ui::Control&) { close(); };
  // With no game running the close goes ahead. During a game each attempt is vetoed: the first
  // asks, the second takes the question down and calls onQuitGame, and the window itself stays
  // open both times.
  onCloseQuery = [this](ui::Form&, bool& canClose) {
    if (!gameRunning || !gameRunning()) return;
    canClose = false;
    if (!askingToQuit_) return askToQuit();
    stopAsking();
    if (onQuitGame) onQuitGame();
  };
  // Not answered in time: the question goes, the game goes on.
  askTimer_.setEnabled(false);
  askTimer_.setInterval(kAskToQuitMs);
  askTimer_.onTimer = [this](ui::Timer&) { stopAsking(); };
  countdownTimer_.setEnabled(false);
  // Ticks four times a second, so the displayed number changes about a quarter of a second late at
  // worst.
  countdownTimer_.setInterval(250);
  countdownTimer_.onTimer = [this](ui::Timer&) { showCountdown(countdownText_, countdownTo_); };
  // Must stay after the last add: a control created later would remain visible in the strip. The
  // state line and Quit are left out because the strip keeps and moves them. The false is
  // overwritten on the first switch to the strip.
  for (const auto& c : children())
    if (c.get() != state_ && c.get() != quit_) fullOnly_.emplace_back(c.get(), false);
}

// Play again, Retry and Log in share the place left of Quit; at most one shows.
ui::Button& TerminalWindow::addAction(const char* caption, std::function<void()>& handler) {
  auto& button = add<ui::Button>();
  button.setCaption(caption);
  button.setDefault(true);
  // The right edge is 460 - 20 - 75 - 10 = 355, ten pixels short of Quit, which starts at 365.
  button.setBounds(kWidth - 20 - 75 - 10 - 90, 206, 90, 25);
  button.setVisible(false);
  // Holds the handler by reference, so one assigned after the button is made still runs, as the
  // constructor does with onKeepPlaying_. Pass a member of this window; a local variable would
  // dangle.
  button.onClick = [&handler](ui::Control&) {
    if (handler) handler();
  };
  return button;
}

ui::Label& TerminalWindow::addText(int left, int top, int height, gfx::FontStyle style, gfx::TColor color,
                                   const std::string& text) {
  auto& label = add<ui::Label>();
  label.setFont(systemFont(style, height, color));
  label.setAutoSize(false);
  label.setTransparent(true);
  label.setBounds(left, top, kWidth - left - 20, height + 6);
  label.setCaption(text);
  return label;
}

void TerminalWindow::setHost(const std::string& text) { host_->setCaption(text); }

void TerminalWindow::setState(const std::string& text) { state_->setCaption(text); }

// A total of 0 is shown as 1 of 1, a full bar, which also keeps the range from being empty.
void TerminalWindow::setProgress(std::uint64_t done, std::uint64_t total, const std::string& detail) {
  progress_->setRange(0, static_cast<std::int64_t>(total == 0 ? 1 : total));
  progress_->setPosition(static_cast<std::int64_t>(total == 0 ? 1 : done));
  detail_->setCaption(detail);
}

void TerminalWindow::offerPlayAgain(bool on) { playAgain_->setVisible(on); }

void TerminalWindow::showTrouble(Trouble trouble, const std::string& line) {
  trouble_ = trouble;
  // A tick still to come would overwrite the headline and the detail line set below.
  countdownTimer_.setEnabled(false);
  const Advice advice = adviceFor(trouble);
  // Comes before the visibility changes, because leaving the strip restores each control's
  // remembered visibility and would undo them.
  comeBack();
  state_->setFont(systemFont(gfx::FontStyle::Bold, kLineHeight, kTroubleInk));
  state_->setCaption(advice.headline);
  why_->setCaption(advice.whatToDo);
  detail_->setCaption(line);
  why_->setVisible(true);
  progress_->setVisible(false);
  playAgain_->setVisible(false);
  retry_->setVisible(true);
  setActiveControl(retry_);
}

// Returns to the full form first, for the same reason as showTrouble(). Play again and Retry are
// hidden because Log in takes their place.
void TerminalWindow::showLogin(const RememberedLogin& offer) {
  comeBack();
  playAgain_->setVisible(false);
  retry_->setVisible(false);
  logIn_->setVisible(true);
  login_->setVisible(true);
  login_->fill(offer);
}

// Brings back neither Play again nor Retry; whoever needs one of them shows it again.
void TerminalWindow::hideLogin() {
  login_->setVisible(false);
  logIn_->setVisible(false);
}

// Also called by its own timer with the stored members as arguments; the assignments then copy
// each value onto itself, which is harmless.
void TerminalWindow::showCountdown(const std::string& hostSays, ui::Millis at) {
  countdownText_ = hostSays;
  countdownTo_ = at;
  const ui::Millis left = std::max<ui::Millis>(0, at - ui::app().now());
  // Rounds up, so 1500 ms left reads "in 2 s", 1 ms reads "in 1 s", and "now" appears only at 0.
  const std::string when = left == 0 ? "now" : "in " + std::to_string((left + 999) / 1000) + " s";
  state_->setCaption("The host asks to wait: trying again " + when);
  detail_->setCaption(hostSays.empty() ? "The host is busy; nothing to do but wait." : "The host says: " + hostSays);
  // At 0 the timer stops, so countingDown() turns false without a call to stopCountdown(). Nothing
  // here starts the new attempt.
  countdownTimer_.setEnabled(left > 0);
}

void TerminalWindow::stopCountdown() {
  countdownTimer_.setEnabled(false);
  detail_->setCaption("");
}

// Saves the state caption for stopAsking() to put back, so it must run only when no question is
// open; the close handler checks that.
void TerminalWindow::askToQuit() {
  askingToQuit_ = true;
  stateBeforeAsking_ = state_->caption();
  // The strip has no room for the explanation or Keep playing, so its one line carries the
  // warning, and letting the timer run out is the way to decline.
  state_->setCaption(layout_ == Layout::Strip ? "Quit? This game's credits are not recorded."
                                              : "Quit during the game?");
  why_->setCaption("The game ends as if you closed its window; a result counts only after Exit in the game.");
  why_->setVisible(layout_ == Layout::Full);
  quit_->setCaption("Quit game");
  keepPlaying_->setVisible(layout_ == Layout::Full);
  askTimer_.setEnabled(true);
}

// Shared by Keep playing, the timeout and the confirmed quit. The early return keeps a call
// without an open question from restoring an old caption.
void TerminalWindow::stopAsking() {
  if (!askingToQuit_) return;
  askingToQuit_ = false;
  askTimer_.setEnabled(false);
  state_->setCaption(stateBeforeAsking_);
  why_->setVisible(false);
  quit_->setCaption("Quit");
  keepPlaying_->setVisible(false);
}

// Leaves the state caption as it is, now in the normal colour, until the next setState().
void TerminalWindow::clearTrouble() {
  trouble_ = Trouble::None;
  state_->setFont(systemFont(gfx::FontStyle::Bold, kLineHeight, gfx::clWindowText));
  detail_->setCaption("");
  why_->setVisible(false);
  progress_->setRange(0, 1);
  progress_->setPosition(0);
  progress_->setVisible(true);
  retry_->setVisible(false);
}

// Full and Hidden count as the same arrangement, so a move between them only records the new
// value. Going to the strip saves each control's visibility, and coming back restores it; a
// setVisible() made on those controls in between is lost on return.
void TerminalWindow::setLayout(Layout layout) {
  const bool strip = layout == Layout::Strip;
  // Without this check, a second switch to the strip would save the already hidden controls as
  // hidden, and they would not come back.
  if (strip == (layout_ == Layout::Strip)) {
    layout_ = layout;
    return;
  }
  layout_ = layout;
  for (auto& [control, wasVisible] : fullOnly_) {
    if (strip) wasVisible = control->visible();
    control->setVisible(!strip && wasVisible);
  }
  place(*state_, strip ? kStateStrip : kStateFull);
  place(*quit_, strip ? kQuitStrip : kQuitFull);
  setClientSize(kWidth, strip ? kStripHeight : kHeight);
}

void TerminalWindow::stepAside(const ui::Form& game) {
  const ui::Rect screen{0, 0, ui::app().screenWidth(), ui::app().screenHeight()};
  const Placement p = placeAside(screen, game.boundsRect(), ui::Rect::sized(0, 0, kWidth, kHeight),
                                 ui::Rect::sized(0, 0, kWidth, kStripHeight));
  setLayout(p.layout);
  if (p.layout == Layout::Hidden) return hide();
  // Drops the centred position, so that the window stays at the bounds chosen for it below.
  setPosition(ui::Position::poDesigned);
  setBounds(p.rect.left, p.rect.top, p.rect.width(), p.rect.height());
  if (!visible()) show();
}

void TerminalWindow::comeBack() {
  // Restores the full size before the window is centred; centring the strip's size would leave it
  // off the middle.
  setLayout(Layout::Full);
  setPosition(ui::Position::poScreenCenter);
  // Hidden first, so that show() centres it as it did at the start.
  hide();
  show();
}

}  // namespace dm::term
