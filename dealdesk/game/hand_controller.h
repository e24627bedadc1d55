// The hand controller: credits, deal and draw, holds, payment by count-up with
// flashing cards, sounds, and the Exit, Top Ten and About actions. It owns no
// window; it drives one through THandView, and the window calls it back.
//
// [ui-thread] Every operation is called by the game window on the event named
// beside it and runs to its end, except that TimerTick may be called from inside
// ExitGame and ShowAbout while their message box is open.
#ifndef DM_DEALDESK_GAME_HAND_CONTROLLER_H
#define DM_DEALDESK_GAME_HAND_CONTROLLER_H

#include <array>
#include <cstdint>

#include "dealdesk/game/card_dealer.h"
#include "dealdesk/game/cards.h"
#include "dealdesk/game/connection_state.h"
#include "dealdesk/game/hand_view.h"

namespace dm {

// The credits at the moment the Exit button was last pressed, module-wide; the
// client entry points send it as the score.
extern int32_t ExitScore;

enum THandPhase : uint8_t {
  AwaitingDeal,  // the next Deal/Draw press deals a new hand
  AwaitingDraw,  // the next press draws
};

inline constexpr int32_t kStartCredits = 200;
inline constexpr int32_t kStake = 10;
inline constexpr int32_t kCountUpStep = 20;
inline constexpr uint32_t kCountUpInterval = 200;  // ms, while a win is counted up
inline constexpr uint32_t kFlashInterval = 1000;   // ms, the window's initial interval too

class THandController {
 public:
  // `view` must outlive the controller. `seedSource` is asked once, in StartGame.
  explicit THandController(THandView& view, SeedSource seedSource = clockAndEntropySeed);

  THandController(const THandController&) = delete;
  THandController& operator=(const THandController&) = delete;

  // FormCreate: sound on (plays "cpvp6.wav"), 200 credits shown, generator seeded.
  // The window has already set up five backs, caption "DEAL" and Timer1 at 1000 ms.
  void StartGame();
  // DealOrDrawClick: pays out a pending win at once, then deals (10 credits,
  // refused with a warning at 0) or draws and evaluates.
  void DealOrDrawStep();
  // HoldButton1Click for position 1..5; does nothing before a deal, after a
  // draw or for any other position.
  void ToggleHold(int position);
  // Timer1Timer: flashes the marked cards and runs the count-up one step.
  void TimerTick();
  // SoundButtonClick: sound on or off; a sound already playing goes on.
  void ToggleSound();
  // btnQuitClick: takes ExitScore, has the score sent, asks for confirmation and
  // on OK has the game closed (csScorePending, then csClosePending).
  void ExitGame();
  // ColorButton1Click: has the host asked for the Top Ten display.
  void RequestTopTen();
  // SpeedButton1Click: the About box.
  void ShowAbout();

  THandPhase Phase() const { return phase_; }
  int32_t Credits() const { return credits_; }
  int32_t PendingWin() const { return pendingWin_; }
  bool Counting() const { return counting_; }
  bool FlashPhase() const { return flashPhase_; }
  bool SoundOn() const { return soundOn_; }
  const THand& Hand() const { return hand_; }
  const std::array<bool, kHandSize>& Held() const { return held_; }
  const std::array<bool, kHandSize>& Marks() const { return marks_; }

 private:
  void playSound(const char* fileName, TSoundWait wait);
  void showCredits();
  void putCard(int position);
  void deal();
  void draw();

  THandView& view_;
  SeedSource seedSource_;
  CardDealer dealer_;
  THandPhase phase_ = AwaitingDeal;
  int32_t credits_ = kStartCredits;
  int32_t pendingWin_ = 0;
  bool counting_ = false;
  bool flashPhase_ = false;
  bool soundOn_ = true;
  THand hand_{};
  std::array<bool, kHandSize> held_{};
  std::array<bool, kHandSize> marks_{};
};

}  // namespace dm

#endif
