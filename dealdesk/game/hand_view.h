// What the hand controller asks of the game window. The window implements it on
// its controls and carries out every call at once, before it returns.
//
// [ui-thread] Called only from THandController's operations, on the window's one
// thread. Positions are 1 to 5 (left to right); the controller passes no others.
#ifndef DM_DEALDESK_GAME_HAND_VIEW_H
#define DM_DEALDESK_GAME_HAND_VIEW_H

#include <cstdint>
#include <string_view>

#include "dealdesk/game/cards.h"

namespace dm {

enum TSoundWait : uint8_t {
  swNoWait,  // returns at once
  swWait,    // returns when the sound has ended; no events are handled meanwhile
};

enum TMessageKind : uint8_t {
  mkWarning,
  mkInformation,
};

class THandView {
 public:
  virtual ~THandView() = default;

  // CardDeck<position> shows `value`; the picture is on the screen before the
  // call returns, since a waiting sound may follow at once.
  virtual void ShowCard(int position, TCardValue value) = 0;
  // Shows or hides the "Hold" label Hold<position>.
  virtual void ShowHoldMark(int position, bool shown) = 0;
  // Enables or disables HoldButton<position>.
  virtual void EnableHoldButton(int position, bool enabled) = 0;
  // Caption of the DealOrDraw button ("Draw" or "Deal").
  virtual void SetDealDrawCaption(std::string_view text) = 0;
  // Caption of the credits label Pot: plain decimal, no sign or separators.
  virtual void ShowCredits(std::string_view text) = 0;
  // Starts or stops Timer1. Each tick of a running timer calls the
  // controller's TimerTick; a stopped timer that starts begins a fresh period.
  virtual void SetTimerEnabled(bool enabled) = 0;
  // Interval of Timer1; a running timer whose interval changes begins a fresh period.
  virtual void SetTimerInterval(uint32_t milliseconds) = 0;
  // Plays a wave file found by its bare name, cutting off any sound still
  // playing; a file that cannot be played is skipped silently.
  virtual void PlaySound(std::string_view fileName, TSoundWait wait) = 0;
  // A modal box, centred on the screen, with `text`, the kind's caption and
  // picture and one "&OK" button (Enter and Escape both press it). Timer ticks
  // go on while it is open; clicks on the game window are refused. True when
  // left with OK, false only when closed by its window's close command.
  virtual bool ShowMessageBox(TMessageKind kind, std::string_view text) = 0;
  // Gives the keyboard focus to the DealOrDraw button.
  virtual void FocusDealDraw() = 0;
  // Writes the game window's ConnectionState (a TConnectionState value).
  virtual void SetConnectionState(uint16_t state) = 0;
};

}  // namespace dm

#endif
