// A THandView for tests: logs every call in the controller's order, keeps what
// the window would show, answers message boxes as the test says, and runs a
// virtual Timer1 that ticks the controller as a test advances the clock.
#ifndef DM_TESTS_DEALDESK_GAME_RECORDING_VIEW_H
#define DM_TESTS_DEALDESK_GAME_RECORDING_VIEW_H

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dealdesk/game/hand_controller.h"
#include "dealdesk/game/hand_view.h"

namespace dm::test {

// One view call as text, e.g. `ShowCard(3, 17)`, `PlaySound("cpvp1.wav", wait)`,
// `SetTimerInterval(200)`, `ShowMessageBox(warning, "...")`, with the virtual time it came at.
struct ViewCall {
  uint64_t at = 0;
  std::string text;
};

class RecordingView : public THandView {
 public:
  // Starts as the window does before FormCreate: five backs, no marks, hold
  // buttons disabled, caption "DEAL", Timer1 running at 1000 ms, at time 0.
  RecordingView();

  void ShowCard(int position, TCardValue value) override;
  void ShowHoldMark(int position, bool shown) override;
  void EnableHoldButton(int position, bool enabled) override;
  void SetDealDrawCaption(std::string_view text) override;
  void ShowCredits(std::string_view text) override;
  void SetTimerEnabled(bool enabled) override;
  void SetTimerInterval(uint32_t milliseconds) override;
  void PlaySound(std::string_view fileName, TSoundWait wait) override;
  bool ShowMessageBox(TMessageKind kind, std::string_view text) override;
  void FocusDealDraw() override;
  void SetConnectionState(uint16_t state) override;

  // The call texts in order; `clearCalls` forgets them (the shown state stays).
  std::vector<std::string> calls() const;
  const std::vector<ViewCall>& timeline() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The calls whose text starts with `prefix`, e.g. "PlaySound", with or without their times.
  std::vector<std::string> callsStartingWith(std::string_view prefix) const;
  std::vector<ViewCall> timelineStartingWith(std::string_view prefix) const;

  // Answers for the next boxes, in order; once they run out every box is left with OK.
  void queueBoxAnswer(bool leftWithOk) { boxAnswers_.push_back(leftWithOk); }
  // Runs while each box is open, as the window's nested loop would run timer ticks.
  void whileBoxOpen(std::function<void()> action) { whileBoxOpen_ = std::move(action); }

  // The virtual Timer1: `onTick` is what each tick calls (the controller's TimerTick).
  void connectTimer(std::function<void()> onTick) { onTick_ = std::move(onTick); }
  // Moves the clock on by `milliseconds`, ticking at every period end on the way.
  void advance(uint64_t milliseconds);
  uint64_t now() const { return now_; }

  TCardValue card(int position) const { return cards_.at(position - 1); }
  bool holdMarkShown(int position) const { return holdMarks_.at(position - 1); }
  bool holdButtonEnabled(int position) const { return holdButtons_.at(position - 1); }
  const std::string& caption() const { return caption_; }
  const std::string& credits() const { return credits_; }
  bool timerEnabled() const { return timerEnabled_; }
  uint32_t timerInterval() const { return timerInterval_; }
  uint16_t connectionState() const { return connectionState_; }
  bool focusOnDealDraw() const { return focusOnDealDraw_; }

 private:
  void log(std::string text);
  void restartPeriod() { nextTick_ = now_ + timerInterval_; }

  std::vector<ViewCall> calls_;
  std::deque<bool> boxAnswers_;
  std::function<void()> whileBoxOpen_;
  std::function<void()> onTick_;
  uint64_t now_ = 0;
  uint64_t nextTick_ = kFlashInterval;
  std::array<TCardValue, kHandSize> cards_;
  std::array<bool, kHandSize> holdMarks_{};
  std::array<bool, kHandSize> holdButtons_{};
  std::string caption_ = "DEAL";
  std::string credits_;
  bool timerEnabled_ = true;
  uint32_t timerInterval_ = kFlashInterval;
  uint16_t connectionState_ = 0;
  bool focusOnDealDraw_ = false;
};

}  // namespace dm::test

#endif
