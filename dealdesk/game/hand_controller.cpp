/*
 * Runs a draw poker game through the view: a Deal/Draw press first settles any unpaid win, then
 * either takes the stake and deals, or replaces the cards not held and evaluates the hand. A win
 * waits in pendingWin_, and TimerTick moves it into credits_ in steps while the marked cards
 * flash. StartGame must come first, as it seeds the dealer. phase_ decides what a press does and
 * whether holds are accepted.
 */
#include "dealdesk/game/hand_controller.h"

#include <string>
#include <utility>

#include "common/project_version.h"

namespace dm {

int32_t ExitScore = 0;

namespace {

constexpr const char* kNoMoneyText = "Sorry, You have no money left to bet!";
constexpr const char* kExitText = "Exiting ... Adds your name to High Score List. ";
constexpr const char* kAboutText = "Drawmaster " DM_PROJECT_VERSION
                                   " - five-card draw video poker by Brightlane. "
                                   "Click a card to hold it, then press Draw.";

constexpr const char* kClickSound = "cpvp1.wav";
constexpr const char* kWinSound = "cpvp2.wav";
constexpr const char* kHoldSound = "cpvp3.wav";
constexpr const char* kReleaseSound = "cpvp4.wav";
constexpr const char* kCountEndSound = "cpvp5.wav";
constexpr const char* kStartSound = "cpvp6.wav";
constexpr const char* kCountStepSound = "cpvp7.wav";

}  // namespace

THandController::THandController(THandView& view, SeedSource seedSource)
    : view_(view), seedSource_(std::move(seedSource)) {}

void THandController::StartGame() {
  soundOn_ = true;
  playSound(kStartSound, swNoWait);
  flashPhase_ = false;
  credits_ = kStartCredits;
  showCredits();
  dealer_.seed(seedSource_());
  phase_ = AwaitingDeal;
}

void THandController::DealOrDrawStep() {
  playSound(kClickSound, swNoWait);
  view_.SetTimerEnabled(false);
  if (pendingWin_ != 0) {
    // Paid before deal() tests the credits, so a win can fund the next stake: 20 credits with 80
    // pending become 100, and the deal leaves 90.
    credits_ += pendingWin_;
    showCredits();
    pendingWin_ = 0;
  }
  if (phase_ == AwaitingDeal) {
    deal();
  } else {
    draw();
  }
}

void THandController::deal() {
  if (credits_ == 0) {
    view_.ShowMessageBox(mkWarning, kNoMoneyText);
    return;
  }
  // The dealer is reset only here, so the replacements in draw() continue from the same deal as
  // the first five cards.
  dealer_.reset();
  view_.SetDealDrawCaption("Draw");
  credits_ -= kStake;
  showCredits();
  for (int position = 1; position <= kHandSize; ++position) {
    view_.EnableHoldButton(position, true);
    held_[position - 1] = false;
    view_.ShowHoldMark(position, false);
    putCard(position);
  }
  phase_ = AwaitingDraw;
}

void THandController::draw() {
  for (int position = 1; position <= kHandSize; ++position) {
    view_.EnableHoldButton(position, false);
    if (!held_[position - 1]) {
      putCard(position);
    }
  }
  view_.SetDealDrawCaption("Deal");
  const THandResult result = EvaluateHand(hand_);
  pendingWin_ = result.Win;
  marks_ = result.Marks;
  if (pendingWin_ != 0) {
    playSound(kWinSound, swWait);
    counting_ = true;
    view_.SetTimerInterval(kCountUpInterval);
    // The direct call makes the first step without waiting 200 ms: a win of 100 drops to 80 here,
    // four timer ticks bring it to 0, and the fifth ends the count.
    TimerTick();
    view_.SetTimerEnabled(true);
  }
  phase_ = AwaitingDeal;
}

void THandController::putCard(int position) {
  const TCardValue card = dealer_.draw();
  view_.ShowCard(position, card);
  playSound(kClickSound, swWait);
  hand_[position - 1] = card;
}

void THandController::ToggleHold(int position) {
  // Keys reach this method even while the hold buttons are disabled, so the phase is tested here;
  // the range test protects the array index.
  if (phase_ == AwaitingDeal || position < 1 || position > kHandSize) {
    return;
  }
  bool& held = held_[position - 1];
  held = !held;
  view_.ShowHoldMark(position, held);
  playSound(held ? kHoldSound : kReleaseSound, swNoWait);
  view_.FocusDealDraw();
}

void THandController::TimerTick() {
  for (int position = 1; position <= kHandSize; ++position) {
    if (marks_[position - 1]) {
      view_.ShowCard(position, flashPhase_ ? kCardBack : hand_[position - 1]);
    }
  }
  flashPhase_ = !flashPhase_;
  // Each step moves the same amount between the two fields, so their sum is kept and a press in
  // mid-count pays just the rest.
  if (pendingWin_ > 0) {
    playSound(kCountStepSound, swNoWait);
    credits_ += kCountUpStep;
    showCredits();
    pendingWin_ -= kCountUpStep;
  } else if (counting_) {
    // The timer is slowed, not stopped: the cards flash on until the next Deal/Draw press.
    view_.SetTimerInterval(kFlashInterval);
    counting_ = false;
    playSound(kCountEndSound, swNoWait);
  }
}

void THandController::ToggleSound() {
  soundOn_ = !soundOn_;
  view_.FocusDealDraw();
}

void THandController::ExitGame() {
  ExitScore = credits_;
  // Set before the box opens, so the score can be sent while the player is still reading it.
  view_.SetConnectionState(csScorePending);
  if (view_.ShowMessageBox(mkInformation, kExitText)) {
    view_.SetConnectionState(csClosePending);
  }
}

void THandController::RequestTopTen() { view_.SetConnectionState(csTopTenPending); }

void THandController::ShowAbout() { view_.ShowMessageBox(mkInformation, kAboutText); }

void THandController::playSound(const char* fileName, TSoundWait wait) {
  // With the sound off, swWait calls return at once too, so cards appear without the pause between
  // them.
  if (soundOn_) {
    view_.PlaySound(fileName, wait);
  }
}

void THandController::showCredits() { view_.ShowCredits(std::to_string(credits_)); }

}  // namespace dm
