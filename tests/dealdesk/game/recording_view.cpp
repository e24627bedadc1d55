/*
 * Records view calls as text stamped with virtual time, and keeps the latest shown state beside
 * that log. Each setter logs first and then updates its field. Time moves only in advance, which
 * fires the ticks that fall due; the two timer setters decide when a running period starts over.
 * Message boxes take their answers from a queue filled by the test.
 */
#include "tests/dealdesk/game/recording_view.h"

#include <utility>

namespace dm::test {

namespace {

std::string quoted(std::string_view text) {
  std::string result = "\"";
  result.append(text).push_back('"');
  return result;
}

std::string boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// The card array has no initializer in the class, so it must be filled here before anything reads
// it.
RecordingView::RecordingView() { cards_.fill(kCardBack); }

void RecordingView::ShowCard(int position, TCardValue value) {
  log("ShowCard(" + std::to_string(position) + ", " + std::to_string(value) + ")");
  // Positions count from 1. Position 0 or one past the hand makes at() throw, with the call
  // already in the log.
  cards_.at(position - 1) = value;
}

void RecordingView::ShowHoldMark(int position, bool shown) {
  log("ShowHoldMark(" + std::to_string(position) + ", " + boolText(shown) + ")");
  holdMarks_.at(position - 1) = shown;
}

void RecordingView::EnableHoldButton(int position, bool enabled) {
  log("EnableHoldButton(" + std::to_string(position) + ", " + boolText(enabled) + ")");
  holdButtons_.at(position - 1) = enabled;
}

void RecordingView::SetDealDrawCaption(std::string_view text) {
  log("SetDealDrawCaption(" + quoted(text) + ")");
  caption_ = text;
}

void RecordingView::ShowCredits(std::string_view text) {
  log("ShowCredits(" + quoted(text) + ")");
  credits_ = text;
}

void RecordingView::SetTimerEnabled(bool enabled) {
  log("SetTimerEnabled(" + boolText(enabled) + ")");
  // Enabling a timer that already runs keeps its current period; only a change from off to on
  // starts a new one.
  if (enabled && !timerEnabled_) {
    restartPeriod();
  }
  timerEnabled_ = enabled;
}

void RecordingView::SetTimerInterval(uint32_t milliseconds) {
  log("SetTimerInterval(" + std::to_string(milliseconds) + ")");
  // Compared before the field is overwritten: setting the same interval again must not push back
  // the next tick.
  const bool changed = milliseconds != timerInterval_;
  timerInterval_ = milliseconds;
  if (changed && timerEnabled_) {
    restartPeriod();
  }
}

void RecordingView::PlaySound(std::string_view fileName, TSoundWait wait) {
  log("PlaySound(" + quoted(fileName) + ", " + (wait == swWait ? "wait" : "nowait") + ")");
}

bool RecordingView::ShowMessageBox(TMessageKind kind, std::string_view text) {
  log("ShowMessageBox(" + std::string(kind == mkWarning ? "warning" : "information") + ", " + quoted(text) + ")");
  // The action runs before the answer is taken, so an answer it queues can still serve this box.
  if (whileBoxOpen_) {
    whileBoxOpen_();
  }
  if (boxAnswers_.empty()) {
    return true;
  }
  const bool answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

void RecordingView::FocusDealDraw() {
  log("FocusDealDraw()");
  focusOnDealDraw_ = true;
}

void RecordingView::SetConnectionState(uint16_t state) {
  log("SetConnectionState(" + std::to_string(state) + ")");
  connectionState_ = state;
}

std::vector<std::string> RecordingView::calls() const {
  std::vector<std::string> texts;
  texts.reserve(calls_.size());
  for (const ViewCall& call : calls_) {
    texts.push_back(call.text);
  }
  return texts;
}

std::vector<std::string> RecordingView::callsStartingWith(std::string_view prefix) const {
  std::vector<std::string> texts;
  for (const ViewCall& call : timelineStartingWith(prefix)) {
    texts.push_back(call.text);
  }
  return texts;
}

std::vector<ViewCall> RecordingView::timelineStartingWith(std::string_view prefix) const {
  std::vector<ViewCall> found;
  for (const ViewCall& call : calls_) {
    if (call.text.starts_with(prefix)) {
      found.push_back(call);
    }
  }
  return found;
}

void RecordingView::advance(uint64_t milliseconds) {
  const uint64_t end = now_ + milliseconds;
  // A tick may change the interval or stop the timer, so the next period end
  // is looked at afresh after each one. An interval of 0 never fires, as on the platform.
  while (timerEnabled_ && timerInterval_ > 0 && nextTick_ <= end) {
    // The clock stands at the tick's own time while it runs, so calls logged by it carry that
    // time. From time 0 at 1000 ms, advance(2500) ticks at 1000 and 2000, ends at 2500 and leaves
    // the next tick at 3000.
    now_ = nextTick_;
    // The next period is set before the callback, so a tick that changes the interval has the last
    // word.
    restartPeriod();
    if (onTick_) {
      onTick_();
    }
  }
  now_ = end;
}

void RecordingView::log(std::string text) { calls_.push_back({now_, std::move(text)}); }

}  // namespace dm::test
